#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kelvane {

// Every distinct text read from the database is kept once; rows hold 32-bit
// ids. Equal texts have equal ids, so master/detail links compare ids.
// Interning happens on the thread that opens datasets; any thread may read
// an id it was handed, because stored strings never move.
class StringPool {
public:
    static constexpr std::uint32_t NullId = 0;

    StringPool();
    StringPool(const StringPool &) = delete;
    StringPool &operator=(const StringPool &) = delete;

    std::uint32_t intern(const char *utf8, int bytes);
    std::uint32_t intern(const QString &text);
    const QString &at(std::uint32_t id) const
    {
        return m_chunks[id >> ChunkBits][id & (ChunkSize - 1)];
    }
    std::uint32_t size() const;

private:
    static constexpr int ChunkBits = 14;
    static constexpr std::uint32_t ChunkSize = 1u << ChunkBits;
    static constexpr std::size_t MaxChunks = 1u << 16;

    std::uint32_t append(const QString &text);

    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<QString[]>> m_chunks; // reserved once: never reallocates
    std::uint32_t m_size = 0;
    QHash<QString, std::uint32_t> m_ids;
};

} // namespace kelvane
