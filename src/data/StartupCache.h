#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace kelvane {

// What a second start reads instead of the database: the in-memory copy of
// the file, the same tables as columns and the catalogue trees built from it, kept in the user's cache
// folder and keyed by the database's absolute path. The file is mapped, not
// parsed; it is untrusted like the database itself: its header ties it to
// this build of the code that makes it and to the exact content of the database
// (size, modification time, inode, device and a hash of every byte), every
// section carries its own hash, and any mismatch makes it a miss.
class StartupCache {
public:
    enum Section { SqliteImage, TreeNiveau, TreePhasage, TreeFiches, Columns, SectionCount };

    // Identity of the database file, taken from the descriptor it is locked on.
    struct FileKey {
        std::uint64_t size = 0;
        std::int64_t mtimeNs = 0;
        std::uint64_t inode = 0;
        std::uint64_t device = 0;
        std::uint64_t contentHash = 0;
        bool operator==(const FileKey &) const = default;
    };
    // Reads the whole file once to hash it; false when it cannot be read.
    static bool keyOf(int databaseFd, FileKey *key);

    // The cache file that belongs to the database at this path.
    static QString pathFor(const QString &databasePath);

    // The cache of that database if a valid one exists, else null.
    static std::shared_ptr<const StartupCache> find(const QString &databasePath, const FileKey &key);

    ~StartupCache();
    StartupCache(const StartupCache &) = delete;
    StartupCache &operator=(const StartupCache &) = delete;

    // A section's bytes, checked against its hash on first use; a null view
    // when they do not match. Valid while this object lives.
    QByteArrayView section(Section section) const;

    // Writes the cache of a database: a temporary file beside the final one,
    // then renamed over it, so a reader never sees half a file. A section may
    // come in several parts, written one after the other. Any thread.
    static bool write(const QString &databasePath, const FileKey &key,
                      const std::array<QList<QByteArray>, SectionCount> &sections);

private:
    struct Span {
        std::uint64_t offset = 0, size = 0, hash = 0;
    };
    StartupCache(const unsigned char *map, std::size_t mapSize, const std::array<Span, SectionCount> &spans);

    const unsigned char *m_map;
    std::size_t m_mapSize;
    std::array<Span, SectionCount> m_spans;
    mutable std::array<signed char, SectionCount> m_checked{}; // 0 unknown, 1 good, -1 bad
};

} // namespace kelvane
