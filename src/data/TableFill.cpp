// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/TableFill.h"

#include "data/ColumnsTable.h"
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

struct ColumnRead {
    QByteArray table, column;
};

// Collects the columns a statement reads while it is compiled. A table
// named but none of its columns read (count(*), EXISTS) is reported too,
// with an empty column name and its name as the statement spells it; the
// rowid comes as "ROWID" (no table of the copy has a column for it).
int noteColumnRead(void *reads, int action, const char *table, const char *column, const char *, const char *)
{
    if (action == SQLITE_READ && table)
        static_cast<std::vector<ColumnRead> *>(reads)->push_back({table, column ? column : ""});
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
        fill.m_pending.push_back({name, &*rows, {}});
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
    std::vector<ColumnRead> reads;
    if (!m_pending.empty())
        sqlite3_set_authorizer(db, noteColumnRead, &reads);
    SqliteStatement statement = prepared(db, sql);
    if (!m_pending.empty())
        sqlite3_set_authorizer(db, nullptr, nullptr);
    if (!statement)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    for (auto table = m_pending.begin(); table != m_pending.end();) {
        const QString name = QString::fromUtf8(table->name);
        const std::vector<TableColumns::Column> &columns = table->rows->columns;
        bool read = false;
        std::vector<bool> wanted(columns.size(), false);
        for (const ColumnRead &r : reads) {
            if (!sameIdentifier(QString::fromUtf8(r.table), name))
                continue;
            read = true;
            for (std::size_t c = 0; c < columns.size(); ++c)
                wanted[c] = wanted[c]
                    || sameIdentifier(QString::fromUtf8(r.column), QString::fromUtf8(columns[c].name));
        }
        const bool held = !table->filled.empty();
        bool missing = false;
        for (std::size_t c = 0; c < columns.size(); ++c)
            missing = missing || (wanted[c] && !(held && table->filled[c]));
        if (!read || (held && !missing)) {
            ++table;
            continue;
        }
        // A table filled in part already gets every column now: two passes at most.
        const bool whole = held || std::all_of(wanted.begin(), wanted.end(), [](bool w) { return w; });
        fill(db, *table, whole ? std::vector<bool>() : wanted); // a table that fails stays pending
        table = whole ? m_pending.erase(table) : table + 1;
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
        fill(db, m_pending.front(), {});
        m_pending.erase(m_pending.begin());
    }
}

void TableFill::readInPlace(sqlite3 *db)
{
    const SqliteStatement indexes = prepared(db, "SELECT 1 FROM pragma_index_list(?1)");
    if (!indexes)
        return;
    std::erase_if(m_pending, [&](const Pending &table) {
        sqlite3_reset(indexes.get());
        sqlite3_bind_text(indexes.get(), 1, table.name.constData(), int(table.name.size()), SQLITE_STATIC);
        const bool indexed = sqlite3_step(indexes.get()) == SQLITE_ROW;
        return !indexed && table.filled.empty() && ColumnsTable::create(db, *table.rows);
    });
}

void TableFill::fill(sqlite3 *db, Pending &table, const std::vector<bool> &columns)
{
    const auto failed = [&] {
        const QString detail = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return DatabaseError(
            u"La table « %1 » n'a pas pu être chargée en mémoire (%2)."_s.arg(QString::fromUtf8(table.name), detail));
    };
    const auto &all = table.rows->columns;
    const auto taken = [&](std::size_t c) { return columns.empty() || columns[c]; };
    // Only the columns taken are named: the others get their default, null.
    QByteArray insert = "INSERT INTO " + quotedIdentifier(table.name) + " (";
    QByteArray values = ") VALUES (";
    std::vector<const TableColumns::Column *> bound;
    for (std::size_t c = 0; c < all.size(); ++c) {
        if (!taken(c))
            continue;
        if (!bound.empty()) {
            insert += ',';
            values += ',';
        }
        insert += quotedIdentifier(all[c].name);
        values += '?';
        bound.push_back(&all[c]);
    }
    // No column read (count(*)): rows of nulls, as many as the table has.
    if (bound.empty()) {
        insert = "INSERT INTO " + quotedIdentifier(table.name) + " DEFAULT VALUES";
    } else {
        insert += values;
        insert += ')';
    }
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw failed();
    // Rows of an earlier, partial fill go first; the rowids start again at
    // 1, in the columns' order, as on the first fill.
    if (!table.filled.empty()
        && sqlite3_exec(db, ("DELETE FROM " + quotedIdentifier(table.name)).constData(), nullptr, nullptr, nullptr)
            != SQLITE_OK)
        throw failed();
    const SqliteStatement statement = prepared(db, insert);
    if (!statement)
        throw failed();
    sqlite3_stmt *st = statement.get();
    for (int row = 0; row < table.rows->rowCount; ++row) {
        int index = 0;
        for (const TableColumns::Column *column : bound) {
            ++index;
            if (column->isNull(row)) {
                sqlite3_bind_null(st, index);
                continue;
            }
            switch (column->kind) {
            case TableColumns::Kind::Integer:
                sqlite3_bind_int64(st, index, column->integer(row));
                break;
            case TableColumns::Kind::Boolean:
                sqlite3_bind_int64(st, index, column->boolean(row) ? 1 : 0);
                break;
            case TableColumns::Kind::Text:
            case TableColumns::Kind::DateTime: {
                // The columns outlive the step: no copy. (A null pointer
                // would bind Null, not an empty text.)
                const QByteArrayView text = column->textAt(row);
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
    table.filled = columns.empty() ? std::vector<bool>(all.size(), true) : columns;
}

} // namespace kelvane
