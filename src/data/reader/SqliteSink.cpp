// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/reader/SqliteSink.h"

#include "data/reader/ColumnStream.h"
#include "data/reader/Failure.h"
#include "data/reader/ReaderProtocol.h"

namespace kelvane::reader {

namespace {

std::string quoted(const std::string &identifier)
{
    std::string result = "\"";
    for (char c : identifier) {
        if (c == '"')
            result += '"';
        result += c;
    }
    return result + '"';
}

struct SqliteFree {
    void operator()(unsigned char *p) const noexcept { sqlite3_free(p); }
};

} // namespace

SqliteSink::SqliteSink(std::int64_t maxBytes)
{
    // The memdb VFS keeps the database in one block, which serializes without
    // a copy; only an unshared one (a name without a leading slash) does.
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2("file:kelvane-import?vfs=memdb", &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
    m_db.reset(db);
    if (rc != SQLITE_OK)
        failSqlite("ouverture");
    sqlite3_int64 limit = maxBytes;
    sqlite3_file_control(m_db.get(), "main", SQLITE_FCNTL_SIZE_LIMIT, &limit);
    exec("PRAGMA journal_mode=OFF");
    exec("PRAGMA temp_store=MEMORY"); // no temporary file: the sandbox forbids opening one
    exec("PRAGMA synchronous=OFF");
    exec("BEGIN");
}

void SqliteSink::createTable(const std::string &name, const std::vector<ColumnInfo> &columns)
{
    std::string create = "CREATE TABLE " + quoted(name) + " (";
    for (std::size_t i = 0; i < columns.size(); ++i)
        create += (i ? ", " : "") + quoted(columns[i].name) + ' '
                  + columnstream::declaredType(columnstream::Kind(columns[i].kind));
    create += ')';
    // Two tables of the same name (SQLite ignores case, as Access does) or
    // of the same column twice: only a damaged catalog gives that.
    if (sqlite3_exec(m_db.get(), create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        failDamaged("la table « " + name + " » ne peut pas être recréée : " + sqlite3_errmsg(m_db.get()));
}

void SqliteSink::finishAndSend(const ColumnSink &columns, int columnsFd)
{
    // In place before the line that says they are.
    if (columnsFd >= 0)
        columns.writeToMemoryFile(columnsFd);
    exec("COMMIT");
    sqlite3_int64 size = 0;
    const unsigned char *image = sqlite3_serialize(m_db.get(), "main", &size, SQLITE_SERIALIZE_NOCOPY);
    std::unique_ptr<unsigned char, SqliteFree> copy;
    if (!image) {
        copy.reset(sqlite3_serialize(m_db.get(), "main", &size, 0));
        image = copy.get();
        if (!image)
            fail(kInternal, "mémoire insuffisante pour transmettre la base");
    }
    const std::string header =
        std::string(kMagic) + ' ' + kOk + ' ' + std::to_string(size) + ' ' + std::to_string(columns.size()) + '\n';
    writeProtocol(header.data(), header.size());
    writeProtocol(image, std::size_t(size));
    if (columnsFd < 0)
        columns.write(writeProtocol);
}

void SqliteSink::exec(const char *sql)
{
    if (sqlite3_exec(m_db.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        failSqlite(sql);
}

void SqliteSink::failSqlite(const char *what)
{
    const int code = sqlite3_errcode(m_db.get());
    const std::string detail = std::string("SQLite (") + what + ") : " + sqlite3_errmsg(m_db.get());
    if (code == SQLITE_FULL || code == SQLITE_NOMEM)
        fail(kInternal, "mémoire insuffisante : " + detail);
    fail(kInternal, detail);
}

} // namespace kelvane::reader
