// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/UntrustedImage.h"

#include <algorithm>

namespace kelvane {

SqliteDb openUntrustedImage(unsigned char *bytes, qint64 size, unsigned flags, qint64 capacity)
{
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    SqliteDb db(raw);
    if (!db) {
        if (flags & SQLITE_DESERIALIZE_FREEONCLOSE)
            sqlite3_free(bytes);
        return {};
    }
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // With FREEONCLOSE, SQLite owns the buffer from here, even when it refuses it.
    if (sqlite3_deserialize(db.get(), "main", bytes, size, std::max(size, capacity), flags) != SQLITE_OK)
        return {};
    return db;
}

bool holdsOnlyTables(sqlite3 *db, const QList<QByteArray> &indexStatements)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, sql FROM sqlite_schema", -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return false;
    }
    SqliteStatement statement(raw);
    qsizetype indexes = 0;
    int step;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        const QByteArray type(reinterpret_cast<const char *>(sqlite3_column_text(raw, 0)),
                              sqlite3_column_bytes(raw, 0));
        const QByteArray sql(reinterpret_cast<const char *>(sqlite3_column_text(raw, 1)),
                             sqlite3_column_bytes(raw, 1));
        if (sqlite3_column_type(raw, 1) != SQLITE_TEXT)
            return false;
        if (type == "table" && sql.startsWith("CREATE TABLE "))
            continue;
        if (type == "index" && indexStatements.contains(sql)) {
            ++indexes;
            continue;
        }
        return false;
    }
    return step == SQLITE_DONE && indexes <= indexStatements.size();
}

} // namespace kelvane
