// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/TableFill.h"

#include "data/DatabaseError.h"
#include "data/SqlIdentifier.h"

#include <QString>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kelvane {

namespace {

SqliteStatement prepared(sqlite3 *db, QByteArrayView sql)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return {};
    }
    return SqliteStatement(raw);
}

QByteArray textAt(sqlite3_stmt *statement, int column)
{
    return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                      sqlite3_column_bytes(statement, column));
}

// Whether the copy's table has the columns' names, order and kinds, and no row.
bool matches(sqlite3 *db, const QByteArray &name, const TableColumns::Table &rows)
{
    const SqliteStatement info = prepared(db, "SELECT name, type FROM pragma_table_info(?1) ORDER BY cid");
    if (!info)
        return false;
    sqlite3_bind_text(info.get(), 1, name.constData(), int(name.size()), SQLITE_STATIC);
    std::size_t count = 0;
    while (sqlite3_step(info.get()) == SQLITE_ROW) {
        if (count == rows.columns.size())
            return false;
        const TableColumns::Column &column = rows.columns[count++];
        if (textAt(info.get(), 0) != column.name || textAt(info.get(), 1) != columnstream::declaredType(column.kind))
            return false;
    }
    const SqliteStatement any = prepared(db, "SELECT 1 FROM " + quotedIdentifier(name) + " LIMIT 1");
    return count == rows.columns.size() && any && sqlite3_step(any.get()) == SQLITE_DONE;
}

// Collects the tables a statement reads while it is compiled. A table
// named but none of its columns read (count(*), EXISTS) is reported too,
// with an empty column name and its name as the statement spells it.
int noteTableRead(void *tables, int action, const char *table, const char *, const char *, const char *)
{
    if (action == SQLITE_READ && table)
        static_cast<std::vector<QByteArray> *>(tables)->emplace_back(table);
    return SQLITE_OK;
}

} // namespace

std::optional<TableFill> TableFill::check(sqlite3 *db, const TableColumns &columns)
{
    const SqliteStatement tables = prepared(db, "SELECT name FROM sqlite_schema WHERE type = 'table'");
    if (!tables)
        return std::nullopt;
    TableFill fill;
    int step;
    while ((step = sqlite3_step(tables.get())) == SQLITE_ROW) {
        const QByteArray name = textAt(tables.get(), 0);
        const auto &all = columns.tables();
        const auto rows = std::find_if(all.begin(), all.end(), [&](const auto &table) { return table.name == name; });
        if (rows == all.end() || !matches(db, name, *rows))
            return std::nullopt;
        fill.m_pending.push_back({name, &*rows});
    }
    // The copy's names are distinct (the engine refuses two tables of one
    // name): as many tables on both sides means none of the columns' is
    // left over.
    if (step != SQLITE_DONE || fill.m_pending.size() != columns.tables().size())
        return std::nullopt;
    return fill;
}

SqliteStatement TableFill::prepare(sqlite3 *db, QByteArrayView sql)
{
    std::vector<QByteArray> read;
    if (!m_pending.empty())
        sqlite3_set_authorizer(db, noteTableRead, &read);
    SqliteStatement statement = prepared(db, sql);
    if (!m_pending.empty())
        sqlite3_set_authorizer(db, nullptr, nullptr);
    if (!statement)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    for (auto table = m_pending.begin(); table != m_pending.end();) {
        const QString name = QString::fromUtf8(table->name);
        const auto isThisTable = [&](const QByteArray &r) { return sameIdentifier(QString::fromUtf8(r), name); };
        if (std::none_of(read.begin(), read.end(), isThisTable)) {
            ++table;
            continue;
        }
        fill(db, *table); // a table that fails stays empty, and pending
        table = m_pending.erase(table);
    }
    return statement;
}

void TableFill::compile(sqlite3 *db, QByteArrayView sql)
{
    if (!prepared(db, sql))
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
}

void TableFill::fillAll(sqlite3 *db)
{
    while (!m_pending.empty()) {
        fill(db, m_pending.front());
        m_pending.erase(m_pending.begin());
    }
}

void TableFill::fill(sqlite3 *db, const Pending &table)
{
    const auto failed = [&] {
        const QString detail = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return DatabaseError(u"La table « %1 » n'a pas pu être chargée en mémoire (%2)."_s.arg(
            QString::fromUtf8(table.name), detail));
    };
    QByteArray insert = "INSERT INTO " + quotedIdentifier(table.name) + " VALUES (?";
    for (std::size_t i = 1; i < table.rows->columns.size(); ++i)
        insert += ",?";
    insert += ')';
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw failed();
    const SqliteStatement statement = prepared(db, insert);
    if (!statement)
        throw failed();
    sqlite3_stmt *st = statement.get();
    for (int row = 0; row < table.rows->rowCount; ++row) {
        int index = 0;
        for (const TableColumns::Column &column : table.rows->columns) {
            ++index;
            if (column.isNull(row)) {
                sqlite3_bind_null(st, index);
                continue;
            }
            switch (column.kind) {
            case TableColumns::Kind::Integer:
                sqlite3_bind_int64(st, index, column.integer(row));
                break;
            case TableColumns::Kind::Boolean:
                sqlite3_bind_int64(st, index, column.boolean(row) ? 1 : 0);
                break;
            case TableColumns::Kind::Text:
            case TableColumns::Kind::DateTime: {
                // The columns outlive the step: no copy. (A null pointer
                // would bind Null, not an empty text.)
                const QByteArrayView text = column.textAt(row);
                sqlite3_bind_text64(st, index, text.data() ? text.data() : "", sqlite3_uint64(text.size()),
                                    SQLITE_STATIC, SQLITE_UTF8);
                break;
            }
            case TableColumns::Kind::Other:
                sqlite3_bind_null(st, index);
                break;
            }
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            throw failed();
        sqlite3_reset(st);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw failed();
}

} // namespace kelvane
