// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ColumnsTable.h"

#include "data/SqlIdentifier.h"

#include <QByteArray>

namespace kelvane::ColumnsTable {

namespace {

const char *const ModuleName = "kelvane_columns";

struct Table {
    sqlite3_vtab base{}; // first: the engine's pointer is this one
    const TableColumns::Table *rows = nullptr;
};

struct Cursor {
    sqlite3_vtab_cursor base{};
    int row = 0;
};

const TableColumns::Table &rowsOf(sqlite3_vtab_cursor *cursor)
{
    return *reinterpret_cast<Table *>(cursor->pVtab)->rows;
}

// The same declaration as the reader's CREATE TABLE (reader/SqliteSink.cpp),
// so that every column has the affinity of the copy's.
QByteArray declaration(const TableColumns::Table &table)
{
    QByteArray sql = "CREATE TABLE x (";
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        if (c > 0)
            sql += ", ";
        sql += quotedIdentifier(table.columns[c].name) + ' ' + columnstream::declaredType(table.columns[c].kind);
    }
    return sql + ')';
}

// The table is given by the client data of the module's one use.
int connect(sqlite3 *db, void *rows, int, const char *const *, sqlite3_vtab **made, char **)
{
    const auto *table = static_cast<const TableColumns::Table *>(rows);
    const int rc = sqlite3_declare_vtab(db, declaration(*table).constData());
    if (rc != SQLITE_OK)
        return rc;
    auto *vtab = new Table;
    vtab->rows = table;
    *made = &vtab->base;
    return SQLITE_OK;
}

int bestIndex(sqlite3_vtab *vtab, sqlite3_index_info *info)
{
    // One plan: every row, in rowid order, which an ORDER BY rowid need not sort again.
    const int rows = reinterpret_cast<Table *>(vtab)->rows->rowCount;
    info->estimatedRows = rows;
    info->estimatedCost = double(rows) + 1.0;
    if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn < 0 && !info->aOrderBy[0].desc)
        info->orderByConsumed = 1;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab *vtab)
{
    delete reinterpret_cast<Table *>(vtab);
    return SQLITE_OK;
}

int open(sqlite3_vtab *, sqlite3_vtab_cursor **made)
{
    auto *cursor = new Cursor;
    *made = &cursor->base;
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor *cursor)
{
    delete reinterpret_cast<Cursor *>(cursor);
    return SQLITE_OK;
}

int filter(sqlite3_vtab_cursor *cursor, int, const char *, int, sqlite3_value **)
{
    reinterpret_cast<Cursor *>(cursor)->row = 0;
    return SQLITE_OK;
}

int next(sqlite3_vtab_cursor *cursor)
{
    ++reinterpret_cast<Cursor *>(cursor)->row;
    return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor *cursor)
{
    return reinterpret_cast<Cursor *>(cursor)->row >= rowsOf(cursor).rowCount;
}

// A value as TableFill binds it into a filled table.
int column(sqlite3_vtab_cursor *cursor, sqlite3_context *context, int index)
{
    const int row = reinterpret_cast<Cursor *>(cursor)->row;
    const TableColumns::Column &column = rowsOf(cursor).columns[std::size_t(index)];
    if (column.isNull(row)) {
        sqlite3_result_null(context);
        return SQLITE_OK;
    }
    switch (column.kind) {
    case TableColumns::Kind::Integer:
        sqlite3_result_int64(context, column.integer(row));
        break;
    case TableColumns::Kind::Boolean:
        sqlite3_result_int64(context, column.boolean(row) ? 1 : 0);
        break;
    case TableColumns::Kind::Text:
    case TableColumns::Kind::DateTime: {
        // The columns outlive every statement: no copy. (A null pointer
        // would give Null, not an empty text.)
        const QByteArrayView text = column.textAt(row);
        sqlite3_result_text64(context, text.data() ? text.data() : "", sqlite3_uint64(text.size()), SQLITE_STATIC,
                              SQLITE_UTF8);
        break;
    }
    case TableColumns::Kind::Other:
        sqlite3_result_null(context);
        break;
    }
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor *cursor, sqlite3_int64 *id)
{
    *id = reinterpret_cast<Cursor *>(cursor)->row + 1;
    return SQLITE_OK;
}

const sqlite3_module Module = {
    .iVersion = 0,
    .xCreate = connect,
    .xConnect = connect,
    .xBestIndex = bestIndex,
    .xDisconnect = disconnect,
    .xDestroy = disconnect,
    .xOpen = open,
    .xClose = close,
    .xFilter = filter,
    .xNext = next,
    .xEof = eof,
    .xColumn = column,
    .xRowid = rowid,
    .xUpdate = nullptr,
    .xBegin = nullptr,
    .xSync = nullptr,
    .xCommit = nullptr,
    .xRollback = nullptr,
    .xFindFunction = nullptr,
    .xRename = nullptr,
    .xSavepoint = nullptr,
    .xRelease = nullptr,
    .xRollbackTo = nullptr,
    .xShadowName = nullptr,
};

} // namespace

bool create(sqlite3 *db, const TableColumns::Table &table)
{
    // One module per table, named after it: the client data says which rows.
    const QByteArray module = ModuleName + QByteArray::number(quintptr(&table), 16);
    if (sqlite3_create_module_v2(db, module.constData(), &Module, const_cast<TableColumns::Table *>(&table), nullptr)
        != SQLITE_OK)
        return false;
    const QByteArray sql = "CREATE VIRTUAL TABLE temp." + quotedIdentifier(table.name) + " USING " + module;
    return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace kelvane::ColumnsTable
