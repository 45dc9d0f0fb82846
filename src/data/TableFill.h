// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Sqlite.h"
#include "data/TableColumns.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

namespace kelvane {

// The copy's tables arrive empty (from the reader and from the start-up
// cache alike); their rows are in the columns, and go into a table the
// first time a statement reads it. A start that never queries the
// documents table never pays for copying it. The first statement that
// reads a table fills only the columns it reads (the others hold null):
// a search tests a few of the documents' many columns. A later statement
// that reads another column of it has the table filled again, whole.
class TableFill {
public:
    // Nothing when the copy and the columns do not match: every table of
    // the copy must be empty and have, in the columns, a table of the same
    // name with the same columns (names, order and kinds), and the columns
    // no table the copy lacks. The columns must outlive the result.
    static std::optional<TableFill> check(sqlite3 *db, const TableColumns &columns);

    // Prepares a statement as sqlite3_prepare_v2 does, then fills every
    // table it reads before it can be stepped. Throws DatabaseError with the
    // engine's text, or the French text of a table that could not be filled.
    SqliteStatement prepare(sqlite3 *db, QByteArrayView sql);
    // Only compiles: nothing is filled.
    static void compile(sqlite3 *db, QByteArrayView sql);
    // Fills every table still empty (a caller that reads the copy directly).
    void fillAll(sqlite3 *db);
    // Reads every table that has no index where its columns lie, through a
    // virtual table (ColumnsTable) that hides the copy's: nothing of it is
    // ever copied. An indexed table (a lookup that joins search by code) is
    // still filled, since the engine searches only a real table by its
    // index. A table the engine refuses to make so stays to be filled.
    void readInPlace(sqlite3 *db);
    bool isFilled() const { return m_pending.empty(); }

private:
    struct Pending {
        QByteArray name; // as the copy spells it
        const TableColumns::Table *rows = nullptr;
        std::vector<bool> filled; // by column, once the table holds rows; empty before
    };
    // Fills the table with the rows of the columns marked (all when empty),
    // null in the others, after removing the rows of an earlier fill.
    void fill(sqlite3 *db, Pending &table, const std::vector<bool> &columns);

    std::vector<Pending> m_pending;
};

} // namespace kelvane
