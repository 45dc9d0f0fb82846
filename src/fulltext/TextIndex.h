// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Sqlite.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace kelvane::fulltext {

// What became of a file when it was last read.
enum class FileStatus { Indexed = 0, Damaged = 1 };

struct IndexedFile {
    qint64 id = 0;
    qint64 size = 0;
    qint64 modified = 0;   // milliseconds since the epoch
    FileStatus status = FileStatus::Indexed;
};

// The words of the PDFs of one reference folder: an SQLite file in the
// user's cache with one FTS5 row per page (rowid = file id << 16 | page
// index) and one row per file with the size and date it was read at. The
// pages' words are cut and folded as the quick search's (Words.h); their
// French stems (Stems.h) are in a second FTS5 table of the same rowids.
//
// The cache file is ours but is read as untrusted: it is opened in
// defensive mode, and a file whose application id, version or schema is
// not exactly ours is not used (a writer replaces it by an empty index).
class TextIndex {
public:
    static constexpr int kMaxPages = 0xFFFF;

    // The index file of a reference folder: <cache>/kelvane/fulltext/<hash
    // of the folder's canonical path>.sqlite, the cache being
    // $XDG_CACHE_HOME or its platform equivalent.
    static QString pathFor(const QString &referenceFolder);

    // Opens for searching. False (and nothing to search) when there is no
    // sound index yet.
    bool openForReading(const QString &path);
    // Opens for updating, creating the file or replacing a bad one. False
    // with the French reason in *error when that fails too.
    bool openForWriting(const QString &path, QString *error);
    bool isOpen() const { return m_db != nullptr; }
    // Leaves the file alone at rest, without its -wal and -shm files: a
    // writer ends the write-ahead log, a reader ends it once no one else has
    // the file open (the log of a read-only connection is never removed).
    void close();

    TextIndex() = default;
    TextIndex(TextIndex &&) = default;
    TextIndex &operator=(TextIndex &&other) noexcept;
    ~TextIndex() { close(); }

    // Writing. Every change runs inside a batch; a batch is one transaction.
    bool beginBatch();
    bool commitBatch();
    // Moves the write-ahead log into the file, so that the cache holds one file at rest.
    void checkpoint();
    QHash<QString, IndexedFile> files() const;
    bool putFile(const QString &path, qint64 size, qint64 modified, FileStatus status, const QStringList &pages);
    bool removeFile(qint64 id);

    // Searching. The first page (from 1) of each file holding a word that
    // begins with prefix (a folded word), as (file id, page) by file id.
    std::vector<std::pair<qint64, int>> firstPages(const QString &prefix) const;
    // The same for a folded word itself.
    std::vector<std::pair<qint64, int>> firstPagesOfWord(const QString &word) const;
    // The same for any word of the same French stem as typedWord, a word as
    // typed (its stem is taken by the index's own tokenizer, as the pages').
    std::vector<std::pair<qint64, int>> firstPagesOfStem(const QString &typedWord) const;
    // The same for words that begin with prefixes, following each other in this order.
    std::vector<std::pair<qint64, int>> firstPagesOfPhrase(const QStringList &prefixes) const;
    // The text of a page (from 1) of a file.
    QString pageText(qint64 fileId, int page) const;
    // The reads up to endRead() as one: the file is locked and looked at
    // once instead of at every statement (a list's extracts read a page
    // each). Not while a batch is being written.
    void beginRead() const;
    void endRead() const;
    // File ids by path; reread only after the index changed.
    const QHash<QString, qint64> &fileIds();
    // Changes whenever another connection changed the index.
    qint64 version() const;

    QString lastError() const;

private:
    bool open(const QString &path, int flags);
    bool hasOurSchema() const;
    bool createSchema();
    bool exec(const char *sql) const;
    std::vector<std::pair<qint64, int>> firstPagesMatching(SqliteStatement &statement, const char *sql,
                                                           const QString &expression) const;
    // A statement prepared once and reset before each use; null when it cannot be prepared.
    sqlite3_stmt *reused(SqliteStatement &statement, const char *sql) const;

    SqliteDb m_db;
    // The statements of searching, asked at every keystroke; finalized before m_db closes.
    mutable SqliteStatement m_pagesMatch;
    mutable SqliteStatement m_stemsMatch;
    mutable SqliteStatement m_pageText;
    mutable SqliteStatement m_dataVersion;
    QHash<QString, qint64> m_fileIds;
    qint64 m_fileIdsVersion = -1;
};

} // namespace kelvane::fulltext
