// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/TextIndex.h"

#include "fulltext/IndexErrors.h"
#include "fulltext/IndexLock.h"
#include "fulltext/PackedText.h"
#include "fulltext/Stems.h"
#include "fulltext/WordTokenizer.h"
#include "fulltext/Words.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace kelvane::fulltext {

namespace {

constexpr int kApplicationId = 0x4B4C5654; // "KLVT"
// 2: words cut and folded by the quick search's own rule (kelvane_words),
// where 1 had SQLite's unicode61, blind to ligatures and "œ".
// 3: the French stems of the words beside them (table stems), so that
// "bétons" finds "béton".
// 4: the page where a file's text was cut (files.cut), so that the state
// says so at every update, not only the one that read the file.
// 5: the pages' text packed in a table of its own (texts), the words'
// index keeping no copy of it: the text is kept once, in 0.4 of its size.
constexpr int kVersion = 5;

constexpr char kFilesSql[] = "CREATE TABLE files(id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, "
                             "size INTEGER NOT NULL, modified INTEGER NOT NULL, status INTEGER NOT NULL, "
                             "cut INTEGER NOT NULL)";
// The text of a page (rowid as the pages'), packed (PackedText.h).
constexpr char kTextsSql[] = "CREATE TABLE texts(id INTEGER PRIMARY KEY, body BLOB NOT NULL)";
// The words keep their positions (the phrases' "a b" asks for them) but
// no text (it is in texts) and no sizes (nothing is ranked by them).
constexpr char kPagesSql[] = "CREATE VIRTUAL TABLE pages USING fts5(body, content = '', columnsize = 0, "
                             "tokenize = 'kelvane_words', prefix = '1 2 3')";
// Only which pages hold a stem is asked: no text kept (it is in pages), no
// positions, no sizes.
constexpr char kStemsSql[] = "CREATE VIRTUAL TABLE stems USING fts5(body, content = '', detail = none, "
                             "columnsize = 0, tokenize = 'kelvane_stems')";

constexpr char kPagesMatchSql[] = "SELECT rowid FROM pages WHERE pages MATCH ?";

// Everything the statements above create, and nothing else.
const QSet<QString> &schemaNames()
{
    static const QSet<QString> names{u"files"_s,        u"sqlite_autoindex_files_1"_s, u"texts"_s,
                                     u"pages"_s,        u"pages_data"_s,               u"pages_idx"_s,
                                     u"pages_config"_s, u"stems"_s,                    u"stems_data"_s,
                                     u"stems_idx"_s,    u"stems_config"_s};
    return names;
}

QString columnText(sqlite3_stmt *statement, int column)
{
    const auto *data = static_cast<const char16_t *>(sqlite3_column_text16(statement, column));
    if (!data)
        return {};
    return QString::fromUtf16(data, sqlite3_column_bytes16(statement, column) / 2);
}

SqliteStatement prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return {};
    return SqliteStatement(raw);
}

void bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

qint64 pageRowid(qint64 fileId, int pageIndex)
{
    return (fileId << 16) | pageIndex;
}

// A word as an FTS5 string: only letters and digits should reach here, and
// the quotes keep FTS5 from reading a word such as "and" as an operator or
// anything else as its syntax.
QString quotedTerm(const QString &word)
{
    QString quoted = word;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

void removeIndexFiles(const QString &path)
{
    for (const QString &suffix : {QString(), u"-wal"_s, u"-shm"_s, u"-journal"_s, u".clean"_s})
        QFile::remove(path + suffix);
}

// "size mtime-in-nanoseconds" of the index file; empty when it cannot be read.
QByteArray fileStamp(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    return QByteArray::number(qint64(status.st_size)) + ' ' + QByteArray::number(qint64(status.st_mtim.tv_sec))
        + '.' + QByteArray::number(qint64(status.st_mtim.tv_nsec));
}

// The marker is a cache file too: read no more than a stamp's length.
bool isMarkedClean(const QString &path)
{
    QFile marker(path + u".clean"_s);
    if (!marker.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stamp = fileStamp(path);
    return !stamp.isEmpty() && marker.read(64) == stamp;
}

} // namespace

QString TextIndex::pathFor(const QString &referenceFolder)
{
    QString folder = QFileInfo(referenceFolder).canonicalFilePath();
    if (folder.isEmpty())
        folder = QFileInfo(referenceFolder).absoluteFilePath();
    const QByteArray key = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache + u"/kelvane/fulltext/"_s + QString::fromLatin1(key) + u".sqlite"_s;
}

sqlite3_stmt *TextIndex::reused(SqliteStatement &statement, const char *sql) const
{
    if (!m_db)
        return nullptr;
    if (!statement)
        statement = prepare(m_db.get(), sql);
    if (statement) {
        sqlite3_reset(statement.get());
        sqlite3_clear_bindings(statement.get());
    }
    return statement.get();
}

int TextIndex::open(const QString &path, int flags)
{
    close();
    m_fileIds.clear();
    m_fileIdsVersion = -1;
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    SqliteDb db(raw);
    m_openError = rc;
    if (rc != SQLITE_OK)
        return rc;
    // Our own file, read as any file from outside.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_busy_timeout(raw, 5000);
    if (!registerWordTokenizer(raw) || !registerTextFunction(raw))
        return m_openError = SQLITE_ERROR;
    m_db = std::move(db);
    exec("PRAGMA cell_size_check = ON");
    return SQLITE_OK;
}

bool TextIndex::exec(const char *sql) const
{
    return sqlite3_exec(m_db.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool TextIndex::hasOurSchema() const
{
    auto pragma = [this](const char *sql) {
        const SqliteStatement statement = prepare(m_db.get(), sql);
        if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW)
            return -1;
        return sqlite3_column_int(statement.get(), 0);
    };
    if (pragma("PRAGMA application_id") != kApplicationId || pragma("PRAGMA user_version") != kVersion)
        return false;
    const SqliteStatement statement = prepare(m_db.get(), "SELECT name, sql FROM sqlite_schema");
    if (!statement)
        return false;
    QSet<QString> seen;
    int step;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const QString name = columnText(statement.get(), 0);
        const QString sql = columnText(statement.get(), 1);
        if (!schemaNames().contains(name))
            return false;
        if ((name == u"files"_s && sql != QLatin1StringView(kFilesSql))
            || (name == u"texts"_s && sql != QLatin1StringView(kTextsSql))
            || (name == u"pages"_s && sql != QLatin1StringView(kPagesSql))
            || (name == u"stems"_s && sql != QLatin1StringView(kStemsSql)))
            return false;
        seen.insert(name);
    }
    return step == SQLITE_DONE && seen == schemaNames();
}

TextIndex::Health TextIndex::health(bool full, int *code) const
{
    sqlite3 *db = m_db.get();
    // Whatever fails while the schema is read tells damage from a file only busy or out of reach.
    auto failed = [db, code](int rc) {
        *code = rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE ? sqlite3_extended_errcode(db) : rc;
        return isDamage(*code) ? Health::Damaged : Health::Unreadable;
    };
    sqlite3_stmt *raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &raw, nullptr);
    SqliteStatement count(raw);
    if (rc != SQLITE_OK)
        return failed(rc);
    if ((rc = sqlite3_step(raw)) != SQLITE_ROW)
        return failed(rc);
    if (sqlite3_column_int(raw, 0) == 0)
        return Health::Empty;
    count.reset();
    if (!hasOurSchema()) {
        const int last = sqlite3_extended_errcode(db);
        if (isDamage(last) || (last & 0xFF) == SQLITE_BUSY || (last & 0xFF) == SQLITE_LOCKED
            || (last & 0xFF) == SQLITE_IOERR || (last & 0xFF) == SQLITE_NOMEM)
            return failed(last);
        return Health::Foreign;
    }
    if (!full)
        return Health::Sound;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &raw, nullptr);
    const SqliteStatement check(raw);
    if (rc != SQLITE_OK)
        return failed(rc);
    if ((rc = sqlite3_step(raw)) != SQLITE_ROW)
        return failed(rc);
    if (QLatin1StringView(reinterpret_cast<const char *>(sqlite3_column_text(raw, 0))) != "ok"_L1) {
        *code = SQLITE_CORRUPT;
        return Health::Damaged;
    }
    for (const char *sql : {"INSERT INTO pages(pages) VALUES('integrity-check')",
                            "INSERT INTO stems(stems) VALUES('integrity-check')"}) {
        rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return failed(sqlite3_extended_errcode(db));
    }
    return checkTexts(code);
}

TextIndex::Health TextIndex::checkTexts(int *code) const
{
    sqlite3 *db = m_db.get();
    auto failed = [db, code](int rc) {
        *code = rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE ? sqlite3_extended_errcode(db) : rc;
        return isDamage(*code) ? Health::Damaged : Health::Unreadable;
    };
    auto damaged = [code] {
        *code = SQLITE_CORRUPT;
        return Health::Damaged;
    };
    // FTS5 checks its own blocks but, keeping no text, not that they still
    // hold the pages' words (a lost structure record reads as an empty
    // index): every page must unpack and be found by its first word and
    // its first stem.
    const SqliteStatement texts = prepare(db, "SELECT id, body FROM texts");
    const SqliteStatement words = prepare(db, "SELECT 1 FROM pages WHERE pages MATCH ? AND rowid = ?");
    const SqliteStatement stems = prepare(db, "SELECT 1 FROM stems WHERE stems MATCH ? AND rowid = ?");
    if (!texts || !words || !stems)
        return failed(sqlite3_extended_errcode(db));
    int step;
    while ((step = sqlite3_step(texts.get())) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(texts.get(), 0);
        QString text;
        if (!unpackText(static_cast<const char *>(sqlite3_column_blob(texts.get(), 1)),
                        sqlite3_column_bytes(texts.get(), 1), &text))
            return damaged();
        QString word;
        forEachFoldedWord(text, [&word](qsizetype, qsizetype, const QString &folded) {
            word = folded;
            return true;
        });
        QString typed; // its stem taken by the stems' own tokenizer
        forEachWordSpan(text, [&](qsizetype start, qsizetype end) {
            const QStringView span = QStringView(text).sliced(start, end - start);
            if (frenchStem(span).isEmpty())
                return false;
            typed = span.toString();
            return true;
        });
        for (const auto &[statement, term] : {std::pair(words.get(), word), std::pair(stems.get(), typed)}) {
            if (term.isEmpty())
                continue;
            sqlite3_reset(statement);
            bindText(statement, 1, quotedTerm(term));
            sqlite3_bind_int64(statement, 2, id);
            const int found = sqlite3_step(statement);
            if (found == SQLITE_DONE)
                return damaged();
            if (found != SQLITE_ROW)
                return failed(found);
        }
    }
    if (step != SQLITE_DONE)
        return failed(step);
    return Health::Sound;
}

bool TextIndex::createSchema()
{
    const QByteArray pragmas = "PRAGMA application_id = " + QByteArray::number(kApplicationId)
        + "; PRAGMA user_version = " + QByteArray::number(kVersion) + ";";
    return exec("PRAGMA journal_mode = WAL") && exec("BEGIN") && exec(kFilesSql) && exec(kTextsSql) && exec(kPagesSql)
        && exec(kStemsSql) && exec(pragmas.constData()) && exec("COMMIT");
}

bool TextIndex::openForReading(const QString &path)
{
    if (!QFileInfo::exists(path) || open(path, SQLITE_OPEN_READONLY) != SQLITE_OK || !hasOurSchema()) {
        close();
        return false;
    }
    return true;
}

WriteOpening TextIndex::openForWriting(const QString &path)
{
    WriteOpening result;
    const int rc = open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    const int primary = rc & 0xFF;
    if (rc == SQLITE_OK && sqlite3_db_readonly(m_db.get(), "main") == 1) {
        close();
        result.readOnly = true;
        result.error = sqliteErrorText(SQLITE_READONLY);
        return result;
    }
    if (rc != SQLITE_OK) {
        result.readOnly = primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_PERM;
        result.error = sqliteErrorText(rc);
        close();
        return result;
    }
    // A file changed since a writer last left it sound is read through once.
    const bool full = !isMarkedClean(path);
    // From here on the file is written: a program that dies before the end leaves it to be checked.
    QFile::remove(path + u".clean"_s);
    int code = SQLITE_OK;
    switch (health(full, &code)) {
    case Health::Sound:
        if (exec("PRAGMA journal_mode = WAL")) {
            result.ok = true;
            return result;
        }
        code = lastErrorCode();
        if (isDamage(code))
            break;
        result.error = sqliteErrorText(code);
        close();
        return result;
    case Health::Empty:
        result.ok = createSchema();
        if (!result.ok) {
            result.error = lastError();
            close();
        }
        return result;
    case Health::Foreign:
        break;
    case Health::Damaged:
        result.rebuilt = true;
        break;
    case Health::Unreadable:
        // Busy or out of reach: somebody else's moment, not a reason to throw it away.
        result.error = sqliteErrorText(code);
        close();
        return result;
    }
    // Not ours, from another version or damaged: start again from nothing.
    result.ok = rebuild(&result.error);
    return result;
}

bool TextIndex::rebuild(QString *error)
{
    QString path = m_db ? QString::fromUtf8(sqlite3_db_filename(m_db.get(), "main")) : QString();
    m_db.reset(); // as it is: the journal mode of a damaged file is not worth a write
    close();
    if (path.isEmpty()) {
        if (error)
            *error = sqliteErrorText(SQLITE_CANTOPEN);
        return false;
    }
    removeIndexFiles(path);
    if (open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) == SQLITE_OK && createSchema())
        return true;
    if (error)
        *error = lastError();
    close();
    return false;
}

void TextIndex::markClean(const QString &path)
{
    const QByteArray stamp = fileStamp(path);
    if (stamp.isEmpty())
        return;
    // Written whole or not at all: a half marker must not pass for a whole one.
    QSaveFile marker(path + u".clean"_s);
    if (marker.open(QIODevice::WriteOnly) && marker.write(stamp) == stamp.size())
        marker.commit();
}

QString TextIndex::lastError() const
{
    return sqliteErrorText(lastErrorCode());
}

int TextIndex::lastErrorCode() const
{
    return m_db ? sqlite3_extended_errcode(m_db.get()) : (m_openError != SQLITE_OK ? m_openError : SQLITE_CANTOPEN);
}

bool TextIndex::beginBatch()
{
    return exec("BEGIN IMMEDIATE");
}

bool TextIndex::commitBatch()
{
    return exec("COMMIT");
}

void TextIndex::checkpoint()
{
    exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

void TextIndex::close()
{
    // Statements go first: a connection with statements left does not close.
    m_pagesMatch.reset();
    m_stemsMatch.reset();
    m_pageText.reset();
    m_dataVersion.reset();
    if (!m_db)
        return;
    const bool reader = sqlite3_db_readonly(m_db.get(), "main") == 1;
    const QString path = QString::fromUtf8(sqlite3_db_filename(m_db.get(), "main"));
    // Another connection keeps the log; the last one to close ends it.
    // Not worth a wait.
    sqlite3_busy_timeout(m_db.get(), 0);
    if (!reader)
        exec("PRAGMA journal_mode = DELETE");
    m_db.reset();
    if (!reader || path.isEmpty() || (!QFileInfo::exists(path + u"-wal"_s) && !QFileInfo::exists(path + u"-shm"_s)))
        return;
    // Only between two writers (no wait): the change of journal rewrites
    // the file, which a sound file's marker must then follow.
    IndexLock lock;
    if (lock.acquire(path, 0) != IndexLock::State::Held)
        return;
    const bool clean = isMarkedClean(path);
    if (open(path, SQLITE_OPEN_READWRITE) == SQLITE_OK) {
        sqlite3_busy_timeout(m_db.get(), 0);
        const bool rolledBack = exec("PRAGMA journal_mode = DELETE");
        m_db.reset();
        if (clean && rolledBack)
            markClean(path);
    }
}

TextIndex &TextIndex::operator=(TextIndex &&other) noexcept
{
    if (this != &other) {
        close();
        m_db = std::move(other.m_db);
        m_pagesMatch = std::move(other.m_pagesMatch);
        m_stemsMatch = std::move(other.m_stemsMatch);
        m_pageText = std::move(other.m_pageText);
        m_dataVersion = std::move(other.m_dataVersion);
        m_fileIds = std::move(other.m_fileIds);
        m_fileIdsVersion = other.m_fileIdsVersion;
        m_openError = other.m_openError;
    }
    return *this;
}

bool TextIndex::files(QHash<QString, IndexedFile> *files) const
{
    files->clear();
    const SqliteStatement statement =
        prepare(m_db.get(), "SELECT id, path, size, modified, status, cut FROM files");
    if (!statement)
        return false;
    int step;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        IndexedFile file;
        file.id = sqlite3_column_int64(statement.get(), 0);
        file.size = sqlite3_column_int64(statement.get(), 2);
        file.modified = sqlite3_column_int64(statement.get(), 3);
        const int status = sqlite3_column_int(statement.get(), 4);
        file.status = status == int(FileStatus::Indexed) ? FileStatus::Indexed
            : status == int(FileStatus::Damaged)         ? FileStatus::Damaged
                                                         : FileStatus::Reading;
        file.cutAfter = int(std::clamp<qint64>(sqlite3_column_int64(statement.get(), 5), 0, kMaxPages + 1));
        files->insert(columnText(statement.get(), 1), file);
    }
    return step == SQLITE_DONE;
}

QHash<QString, IndexedFile> TextIndex::files() const
{
    QHash<QString, IndexedFile> result;
    files(&result);
    return result;
}

bool TextIndex::removePages(qint64 id)
{
    // Neither FTS5 table keeps the text: each is told the text it had, from
    // texts (a page that does not unpack fails the statement as damage).
    for (const char *sql : {"INSERT INTO pages(pages, rowid, body) "
                            "SELECT 'delete', id, kelvane_text(body) FROM texts WHERE id BETWEEN ? AND ?",
                            "INSERT INTO stems(stems, rowid, body) "
                            "SELECT 'delete', id, kelvane_text(body) FROM texts WHERE id BETWEEN ? AND ?",
                            "DELETE FROM texts WHERE id BETWEEN ? AND ?"}) {
        const SqliteStatement statement = prepare(m_db.get(), sql);
        if (!statement)
            return false;
        sqlite3_bind_int64(statement.get(), 1, pageRowid(id, 0));
        sqlite3_bind_int64(statement.get(), 2, pageRowid(id, kMaxPages));
        if (sqlite3_step(statement.get()) != SQLITE_DONE)
            return false;
    }
    return true;
}

bool TextIndex::removeFile(qint64 id)
{
    const SqliteStatement file = prepare(m_db.get(), "DELETE FROM files WHERE id = ?");
    if (!file || !removePages(id))
        return false;
    sqlite3_bind_int64(file.get(), 1, id);
    return sqlite3_step(file.get()) == SQLITE_DONE;
}

qint64 TextIndex::beginFile(const QString &path, qint64 size, qint64 modified)
{
    const SqliteStatement find = prepare(m_db.get(), "SELECT id FROM files WHERE path = ?");
    if (!find)
        return -1;
    bindText(find.get(), 1, path);
    const int step = sqlite3_step(find.get());
    if (step == SQLITE_ROW && !removeFile(sqlite3_column_int64(find.get(), 0)))
        return -1;
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        return -1;
    const SqliteStatement insertFile =
        prepare(m_db.get(), "INSERT INTO files(path, size, modified, status, cut) VALUES (?, ?, ?, ?, 0)");
    if (!insertFile)
        return -1;
    bindText(insertFile.get(), 1, path);
    sqlite3_bind_int64(insertFile.get(), 2, size);
    sqlite3_bind_int64(insertFile.get(), 3, modified);
    sqlite3_bind_int(insertFile.get(), 4, int(FileStatus::Reading));
    if (sqlite3_step(insertFile.get()) != SQLITE_DONE)
        return -1;
    const qint64 id = sqlite3_last_insert_rowid(m_db.get());
    return id > 0 && id <= (qint64(1) << 46) ? id : -1;
}

bool TextIndex::putPage(qint64 id, int pageIndex, const QString &text)
{
    if (pageIndex < 0 || pageIndex >= kMaxPages || text.trimmed().isEmpty())
        return true; // a page without text needs no row
    const QByteArray packed = packedText(text);
    if (packed.isEmpty())
        return false;
    const SqliteStatement insertText = prepare(m_db.get(), "INSERT INTO texts(id, body) VALUES (?, ?)");
    const SqliteStatement insertPage = prepare(m_db.get(), "INSERT INTO pages(rowid, body) VALUES (?, ?)");
    const SqliteStatement insertStems = prepare(m_db.get(), "INSERT INTO stems(rowid, body) VALUES (?, ?)");
    if (!insertText || !insertPage || !insertStems)
        return false;
    const qint64 rowid = pageRowid(id, pageIndex);
    sqlite3_bind_int64(insertText.get(), 1, rowid);
    sqlite3_bind_blob(insertText.get(), 2, packed.constData(), int(packed.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insertPage.get(), 1, rowid);
    bindText(insertPage.get(), 2, text);
    sqlite3_bind_int64(insertStems.get(), 1, rowid);
    bindText(insertStems.get(), 2, text);
    return sqlite3_step(insertText.get()) == SQLITE_DONE && sqlite3_step(insertPage.get()) == SQLITE_DONE
        && sqlite3_step(insertStems.get()) == SQLITE_DONE;
}

bool TextIndex::endFile(qint64 id, FileStatus status, int cutAfter)
{
    if (status == FileStatus::Damaged && !removePages(id))
        return false;
    const SqliteStatement update = prepare(m_db.get(), "UPDATE files SET status = ?, cut = ? WHERE id = ?");
    if (!update)
        return false;
    sqlite3_bind_int(update.get(), 1, int(status));
    sqlite3_bind_int(update.get(), 2, qBound(0, cutAfter, kMaxPages + 1));
    sqlite3_bind_int64(update.get(), 3, id);
    return sqlite3_step(update.get()) == SQLITE_DONE;
}

bool TextIndex::putFile(const QString &path, qint64 size, qint64 modified, FileStatus status, const QStringList &pages)
{
    const qint64 id = beginFile(path, size, modified);
    if (id < 0)
        return false;
    const int count = int(qMin<qsizetype>(pages.size(), kMaxPages));
    for (int i = 0; i < count; ++i)
        if (!putPage(id, i, pages.at(i)))
            return false;
    return endFile(id, status);
}

std::vector<std::pair<qint64, int>> TextIndex::firstPagesMatching(SqliteStatement &slot, const char *sql,
                                                                  const QString &expression) const
{
    std::vector<std::pair<qint64, int>> pages;
    sqlite3_stmt *statement = reused(slot, sql);
    if (!statement)
        return pages;
    bindText(statement, 1, expression);
    // Rows come in rowid order: the first row of a file is its first page.
    qint64 previous = -1;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const qint64 rowid = sqlite3_column_int64(statement, 0);
        if (rowid >> 16 != previous) {
            previous = rowid >> 16;
            pages.emplace_back(previous, int(rowid & 0xFFFF) + 1);
        }
    }
    sqlite3_reset(statement); // lets go of the read transaction
    return pages;
}

std::vector<std::pair<qint64, int>> TextIndex::firstPages(const QString &prefix) const
{
    return firstPagesMatching(m_pagesMatch, kPagesMatchSql, quotedTerm(prefix) + u'*');
}

std::vector<std::pair<qint64, int>> TextIndex::firstPagesOfWord(const QString &word) const
{
    return firstPagesMatching(m_pagesMatch, kPagesMatchSql, quotedTerm(word));
}

std::vector<std::pair<qint64, int>> TextIndex::firstPagesOfStem(const QString &typedWord) const
{
    return firstPagesMatching(m_stemsMatch, "SELECT rowid FROM stems WHERE stems MATCH ?", quotedTerm(typedWord));
}

std::vector<std::pair<qint64, int>> TextIndex::firstPagesOfPhrase(const QStringList &prefixes) const
{
    QStringList parts;
    for (const QString &prefix : prefixes)
        parts.append(quotedTerm(prefix) + u'*');
    if (parts.isEmpty())
        return {};
    return firstPagesMatching(m_pagesMatch, kPagesMatchSql, parts.join(u" + "_s));
}

QString TextIndex::pageText(qint64 fileId, int page) const
{
    if (!m_db || page < 1 || page > kMaxPages + 1)
        return {};
    sqlite3_stmt *statement = reused(m_pageText, "SELECT body FROM texts WHERE id = ?");
    if (!statement)
        return {};
    sqlite3_bind_int64(statement, 1, pageRowid(fileId, page - 1));
    QString text;
    if (sqlite3_step(statement) == SQLITE_ROW
        && !unpackText(static_cast<const char *>(sqlite3_column_blob(statement, 0)), sqlite3_column_bytes(statement, 0),
                       &text)) {
        // Damage: no extract, and the next writer reads the whole file through and builds it again.
        QFile::remove(QString::fromUtf8(sqlite3_db_filename(m_db.get(), "main")) + u".clean"_s);
    }
    sqlite3_reset(statement);
    return text;
}

void TextIndex::beginRead() const
{
    if (m_db && sqlite3_get_autocommit(m_db.get()))
        exec("BEGIN");
}

void TextIndex::endRead() const
{
    if (m_db && !sqlite3_get_autocommit(m_db.get()))
        exec("COMMIT");
}

qint64 TextIndex::version() const
{
    sqlite3_stmt *statement = reused(m_dataVersion, "PRAGMA data_version");
    const qint64 version = statement && sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -2;
    if (statement)
        sqlite3_reset(statement);
    return version;
}

const QHash<QString, qint64> &TextIndex::fileIds()
{
    if (!m_db)
        return m_fileIds;
    const qint64 current = version();
    if (current == m_fileIdsVersion && current != -2)
        return m_fileIds;
    m_fileIds.clear();
    const SqliteStatement statement =
        prepare(m_db.get(), "SELECT path, id FROM files WHERE status = 0");
    while (statement && sqlite3_step(statement.get()) == SQLITE_ROW)
        m_fileIds.insert(columnText(statement.get(), 0), sqlite3_column_int64(statement.get(), 1));
    m_fileIdsVersion = current;
    return m_fileIds;
}

} // namespace kelvane::fulltext
