#pragma once

#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelvane {

// Every distinct text read from the database is kept once; rows hold 32-bit
// ids. Equal texts have equal ids, so master/detail links compare ids.
// Interning happens only on the thread that opens datasets; any thread may
// read an id it was handed, because stored strings never move.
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
    std::uint32_t size() const { return m_size; }

private:
    static constexpr int ChunkBits = 14;
    static constexpr std::uint32_t ChunkSize = 1u << ChunkBits;
    static constexpr std::size_t MaxChunks = 1u << 16;

    std::vector<std::unique_ptr<QString[]>> m_chunks; // reserved once: never reallocates
    std::uint32_t m_size = 0;
    // Looked up by the UTF-8 bytes the engine gives, so a text seen before
    // costs no conversion.
    std::deque<std::string> m_utf8;
    std::unordered_map<std::string_view, std::uint32_t> m_ids;
};

} // namespace kelvane
