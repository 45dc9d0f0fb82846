// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kelvane {

// Every distinct text read from the database is kept once, in UTF-8; rows
// hold 32-bit ids. Equal texts have equal ids, so master/detail links compare
// ids. A QString is made only when one is asked for: most texts of a large
// reference are never shown. Any thread may intern (the rows of the
// documents are read on a thread of their own while others are read), and
// any thread may read an id it was handed, because stored texts never move.
class StringPool {
public:
    static constexpr std::uint32_t NullId = 0;

    StringPool();
    StringPool(const StringPool &) = delete;
    StringPool &operator=(const StringPool &) = delete;

    std::uint32_t intern(const char *utf8, int bytes);
    std::uint32_t intern(const QString &text);
    // The same for bytes that live as long as the pool (their owner given
    // to keepAlive()): a new text is not copied, its entry points at them.
    std::uint32_t internLasting(const char *utf8, int bytes);
    // Keeps what holds bytes given to internLasting() for the pool's life.
    void keepAlive(std::shared_ptr<const void> owner);

    // The pool held by one thread for a run of internLasting(): a column of
    // 100,000 texts takes the lock once instead of once a text.
    class Batch {
    public:
        explicit Batch(StringPool &pool) : m_pool(pool), m_lock(pool.m_mutex) {}
        std::uint32_t internLasting(const char *utf8, int bytes)
        {
            return m_pool.internHeld(utf8, std::uint32_t(bytes), false);
        }

    private:
        StringPool &m_pool;
        std::lock_guard<std::mutex> m_lock;
    };
    QString at(std::uint32_t id) const
    {
        const Entry &e = entry(id);
        return QString::fromUtf8(e.utf8, qsizetype(e.bytes));
    }
    QByteArrayView utf8(std::uint32_t id) const
    {
        const Entry &e = entry(id);
        return QByteArrayView(e.utf8, qsizetype(e.bytes));
    }
    std::uint32_t size() const { return m_size; }

private:
    static constexpr int ChunkBits = 11; // small: a pool that keeps little costs little
    static constexpr std::uint32_t ChunkSize = 1u << ChunkBits;
    static constexpr std::size_t MaxChunks = 1u << 19;

    struct Entry {
        const char *utf8 = nullptr; // the bytes it was interned from
        std::uint32_t bytes = 0;
    };
    // An open-addressing table of ids, looked up by the UTF-8 bytes the
    // engine gives, so a text seen before costs a hash and one comparison.
    struct Slot {
        std::uint32_t hash;
        std::uint32_t id; // NullId: empty slot
    };

    std::uint32_t intern(const char *utf8, std::uint32_t bytes, bool copy);
    std::uint32_t internHeld(const char *utf8, std::uint32_t bytes, bool copy); // m_mutex held
    const char *keep(const char *utf8, std::uint32_t bytes);
    void grow();

    const Entry &entry(std::uint32_t id) const { return m_chunks[id >> ChunkBits][id & (ChunkSize - 1)]; }

    std::vector<std::unique_ptr<Entry[]>> m_chunks; // reserved once: never reallocates
    std::uint32_t m_size = 0;
    std::vector<std::unique_ptr<char[]>> m_blocks; // the UTF-8 bytes, never moved
    std::size_t m_blockLeft = 0;
    char *m_blockNext = nullptr;
    std::vector<Slot> m_slots; // a power of two, at most three quarters full
    std::vector<std::shared_ptr<const void>> m_owners; // of bytes interned in place
    std::mutex m_mutex;        // guards interning, not reading
};

} // namespace kelvane
