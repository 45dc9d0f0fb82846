#include "StringPool.h"

#include "DatabaseError.h"

using namespace Qt::StringLiterals;

namespace kelvane {

StringPool::StringPool()
{
    m_chunks.reserve(MaxChunks);
    m_chunks.push_back(std::make_unique<QString[]>(ChunkSize));
    m_size = 1; // id 0 stands for null
}

std::uint32_t StringPool::intern(const char *utf8, int bytes)
{
    return intern(QString::fromUtf8(utf8, bytes));
}

std::uint32_t StringPool::intern(const QString &text)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_ids.constFind(text);
    if (it != m_ids.constEnd())
        return *it;
    return append(text);
}

std::uint32_t StringPool::append(const QString &text)
{
    const std::uint32_t id = m_size;
    if ((id >> ChunkBits) >= m_chunks.size()) {
        if (m_chunks.size() == MaxChunks)
            throw DatabaseError(u"Trop de textes distincts dans la base de données."_s);
        m_chunks.push_back(std::make_unique<QString[]>(ChunkSize));
    }
    m_chunks[id >> ChunkBits][id & (ChunkSize - 1)] = text;
    m_ids.insert(text, id);
    ++m_size;
    return id;
}

std::uint32_t StringPool::size() const
{
    std::lock_guard lock(m_mutex);
    return m_size;
}

} // namespace kelvane
