// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Jet4Format.h"

#include <QString>

namespace jet4::detail {

struct ColumnSpec {
    QString name;
    std::uint8_t code = CodeText;
    int maxChars = 0; // text only
};

// Where a column lives in a row: fixed columns at an offset of the fixed
// area (yes/no only in the null mask), the others in the variable area.
struct ColumnLayout {
    QString name;
    std::uint8_t code = CodeText;
    bool fixed = false;
    std::uint16_t number = 0;      // also the bit in the null mask
    std::uint16_t varIndex = 0;    // variable columns: slot in the offset table
    std::uint16_t fixedOffset = 0; // fixed columns: offset after the column count
    std::uint16_t length = 0;      // bytes
    int maxChars = 0;
};

struct TableLayout {
    QString name;
    bool system = false;
    std::vector<ColumnLayout> columns;
    std::vector<int> variableColumns; // column indexes in variable-slot order
    int fixedSize = 0;
};

TableLayout layoutTable(const QString &name, const std::vector<ColumnSpec> &columns, bool system);

// What the table definition records besides the columns.
struct TableDefFields {
    std::uint32_t rowCount = 0;
    std::uint32_t ownedPagesMap = 0; // page/row of the owned-pages usage map
    std::uint32_t freePagesMap = 0;  // page/row of the free-space usage map
};

// Pages a table definition takes (it continues on further pages when long).
int tableDefPageCount(const TableLayout &layout);
// The definition split over `pages` (tableDefPageCount of them, chained).
std::vector<Page> tableDefPages(const TableLayout &layout, const TableDefFields &fields,
                                const std::vector<std::uint32_t> &pages);

} // namespace jet4::detail
