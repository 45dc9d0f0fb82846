// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

namespace kelvane {

// What a second start reads instead of the database: the in-memory copy of
// the file with its tables still empty, their rows as columns and the
// catalogue trees built from them, kept in the user's cache folder and
// keyed by the database's absolute path. Its sections are read as they are,
// not parsed; it is untrusted like the database itself: its header ties it to
// this build of the code that makes the copy (the data library and the
// reader; the trees, opaque here, carry the key of the code that built
// them) and to the exact content of the database
// (size, modification time, inode, device and a hash of every byte), every
// section carries its own hash, and any mismatch makes it a miss.
//
// Anything may lie at its path, and another process may truncate or
// rewrite it while it is in use: it is opened without blocking or following
// a link and taken only when it is a regular file of a plausible size, and
// each section is read into this process's memory on first use rather than
// mapped, so that a file cut short afterwards makes that section bad (the
// file is then read) instead of killing the program.
class StartupCache {
public:
    enum Section { SqliteImage, TreeNiveau, TreePhasage, TreeFiches, Columns, SectionCount };

    // Where a section lies in the file, and the hash of its bytes.
    struct Span {
        std::uint64_t offset = 0, size = 0, hash = 0;
    };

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

    // A section's bytes, read and checked against its hash on first use; a
    // null view when they cannot be read whole or do not match. Valid while
    // this object lives; aligned on 16 bytes. Any thread.
    QByteArrayView section(Section section) const;

    // Writes the cache of a database section by section, each as soon as it
    // is known, into a temporary file beside the final one; finish() renames
    // it over the final one once every section is in, so a reader never
    // sees half a file. A writer dropped unfinished removes its file. One
    // thread at a time.
    class Writer {
    public:
        Writer(const QString &databasePath, const FileKey &key);
        ~Writer();
        Writer(const Writer &) = delete;
        Writer &operator=(const Writer &) = delete;

        // A section, in several parts written one after the other.
        void add(Section section, const QList<QByteArray> &parts);
        bool finish();

    private:
        bool writeAt(const void *data, std::size_t size, std::uint64_t at);

        QString m_finalPath;
        QByteArray m_temporary;
        FileKey m_key;
        int m_fd = -1;
        bool m_ok = false;
        std::uint64_t m_end = 0;
        std::array<Span, SectionCount> m_spans{};
        std::array<bool, SectionCount> m_added{};
    };

private:
    StartupCache(int fd, const std::array<Span, SectionCount> &spans);

    // A section's bytes once read: memory of their own, page-aligned.
    struct Loaded {
        void *bytes = nullptr;
        std::size_t size = 0;
        signed char state = 0; // 0 not read yet, 1 good, -1 bad
    };
    void load(Section section) const;

    int m_fd; // kept open: a file renamed over this one later does not change what is read
    std::array<Span, SectionCount> m_spans;
    mutable std::mutex m_loading;
    mutable std::array<Loaded, SectionCount> m_loaded{};
};

} // namespace kelvane
