// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Sqlite.h"
#include "data/TableColumns.h"

#include <QByteArrayView>

namespace kelvane {

// A table of the columns read where it lies, as an SQLite virtual table:
// no row is copied into the engine. Its rows come in the columns' order,
// rowid from 1, each value of its column's kind (yes/no as 0 and 1, dates
// as their stored text), as a filled table gives them. The engine has no
// index on it: joins search the other tables by their own indexes.
namespace ColumnsTable {

// Makes temp.<name> over the table of columns of that name, declared with
// the columns' names and kinds as the copy declares its table: being in
// the temp schema, it hides the copy's empty table from every statement
// that names the table without a schema. The columns must outlive db.
// False when the engine refuses it.
bool create(sqlite3 *db, const TableColumns::Table &table);

} // namespace ColumnsTable
} // namespace kelvane
