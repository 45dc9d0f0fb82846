// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Sqlite.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace kelvane::fulltext {

// What became of a file when it was last read. Reading: its pages are
// being written (or a program died while writing them): read it again.
enum class FileStatus { Indexed = 0, Damaged = 1, Reading = 2 };

struct IndexedFile {
    qint64 id = 0;
    qint64 size = 0;
    qint64 modified = 0;   // milliseconds since the epoch
    FileStatus status = FileStatus::Indexed;
    int cutAfter = 0;      // the last page (from 1) whose text is indexed when the rest was left out; else 0
};

// How opening an index for writing went.
struct WriteOpening {
    bool ok = false;
    bool readOnly = false; // the file or its folder cannot be written: search it as it is
    bool rebuilt = false;  // it was damaged and was started again from nothing
    QString error;         // French, when not ok
};

// The words of the PDFs of one reference folder: an SQLite file in the
// user's cache with one FTS5 row per page (rowid = file id << 16 | page
// index) and one row per file with the size and date it was read at. The
// pages' words are cut and folded as the quick search's (Words.h); their
// French stems (Stems.h) are in a second FTS5 table of the same rowids.
// Neither keeps the text: it is packed (PackedText.h) in a table of its
// own, which the extracts read, and from which FTS5 is told a page's words
// when the page leaves.
//
// The cache file is ours but is read as untrusted: it is opened in
// defensive mode, and a file whose application id, version or schema is
// not exactly ours is not used (a writer replaces it by an empty index). A
// writer also checks the file's structure and its full-text tables when the
// file changed since the last writer left it sound ("<index>.clean" beside
// it), and every packed page, and starts again from nothing when they are
// damaged; a reader that meets a page that does not unpack takes the
// marker away. A file that is
// only busy or out of reach is never thrown away.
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
    // Opens for updating, creating the file or replacing a foreign or damaged
    // one. The caller holds the index's lock (IndexLock.h).
    WriteOpening openForWriting(const QString &path);
    // Throws the open index away and starts an empty one at the same place:
    // for damage found while updating. The caller holds the lock.
    bool rebuild(QString *error);
    // After a writer closed the index sound: remembers the file's size and
    // date, so that the next writer skips the full check while they match.
    static void markClean(const QString &path);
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
    // False when the files could not be read (lastErrorCode() says why).
    bool files(QHash<QString, IndexedFile> *files) const;
    QHash<QString, IndexedFile> files() const;
    // A file is written page by page: beginFile() replaces what the index
    // had of path by a file being read (id returned, -1 on failure),
    // putPage() adds a page's text, endFile() gives its outcome (a damaged
    // file keeps no page).
    qint64 beginFile(const QString &path, qint64 size, qint64 modified);
    bool putPage(qint64 id, int pageIndex, const QString &text);
    bool endFile(qint64 id, FileStatus status, int cutAfter = 0);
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

    // The last failure in French, and its SQLite code.
    QString lastError() const;
    int lastErrorCode() const;

private:
    enum class Health { Sound, Empty, Foreign, Damaged, Unreadable };

    int open(const QString &path, int flags);
    bool hasOurSchema() const;
    // What the open file is; *code is the SQLite code that made it
    // Damaged or Unreadable. full: the structure and the full-text tables
    // are checked too, which reads the whole file.
    Health health(bool full, int *code) const;
    // The part of the full check that FTS5 cannot make: the packed pages against the words.
    Health checkTexts(int *code) const;
    bool removePages(qint64 id);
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
    int m_openError = 0; // of the last open that failed, when no connection is left
};

} // namespace kelvane::fulltext
