// SPDX-License-Identifier: GPL-3.0-or-later
#include "Jet4PageFile.h"

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace jet4::detail {
namespace {
constexpr std::size_t FlushSize = 4 * 1024 * 1024;
}

PageFile::PageFile(const QString &path)
    : m_file(path)
{
}

bool PageFile::open(QString *error)
{
    if (m_file.open(QIODevice::WriteOnly))
        return true;
    if (error)
        *error = u"cannot create %1: %2"_s.arg(m_file.fileName(), m_file.errorString());
    return false;
}

std::uint32_t PageFile::reserve(std::uint32_t count)
{
    const std::uint32_t first = m_count;
    m_pending.resize(m_pending.size() + std::size_t(count) * PageSize, 0);
    m_count += count;
    if (m_pending.size() >= FlushSize)
        flush();
    return first;
}

std::uint32_t PageFile::append(const Page &page)
{
    const std::uint32_t number = m_count;
    m_pending.insert(m_pending.end(), page.begin(), page.end());
    ++m_count;
    if (m_pending.size() >= FlushSize)
        flush();
    return number;
}

void PageFile::put(std::uint32_t number, const Page &page)
{
    if (number >= m_flushed) {
        std::memcpy(m_pending.data() + std::size_t(number - m_flushed) * PageSize, page.data(), PageSize);
        return;
    }
    if (!flush())
        return;
    const qint64 end = m_file.pos();
    if (!m_file.seek(qint64(number) * PageSize) || m_file.write(reinterpret_cast<const char *>(page.data()), PageSize) != PageSize
        || !m_file.seek(end))
        m_failed = true;
}

bool PageFile::flush()
{
    if (m_pending.empty() || m_failed)
        return !m_failed;
    const auto size = qint64(m_pending.size());
    if (m_file.write(reinterpret_cast<const char *>(m_pending.data()), size) != size)
        m_failed = true;
    m_flushed = m_count;
    m_pending.clear();
    return !m_failed;
}

bool PageFile::commit(QString *error)
{
    if (flush() && m_file.commit())
        return true;
    if (error)
        *error = u"cannot write %1: %2"_s.arg(m_file.fileName(), m_file.errorString());
    m_file.cancelWriting();
    return false;
}

} // namespace jet4::detail
