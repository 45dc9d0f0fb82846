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
    const std::string_view key(utf8, std::size_t(bytes));
    if (const auto it = m_ids.find(key); it != m_ids.end())
        return it->second;
    const std::uint32_t id = m_size;
    if ((id >> ChunkBits) >= m_chunks.size()) {
        if (m_chunks.size() == MaxChunks)
            throw DatabaseError(u"Trop de textes distincts dans la base de données."_s);
        m_chunks.push_back(std::make_unique<QString[]>(ChunkSize));
    }
    m_chunks[id >> ChunkBits][id & (ChunkSize - 1)] = QString::fromUtf8(utf8, bytes);
    m_ids.emplace(m_utf8.emplace_back(key), id);
    ++m_size;
    return id;
}

std::uint32_t StringPool::intern(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return intern(utf8.constData(), int(utf8.size()));
}

} // namespace kelvane
