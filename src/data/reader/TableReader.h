// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/reader/Mdb.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kelvane::reader {

enum class ColumnKind { Text, Integer, Boolean, DateTime, Other };

struct ColumnInfo {
    std::string name;
    ColumnKind kind = ColumnKind::Other;
};

struct Value {
    enum class Type { Null, Integer, Text } type = Type::Null;
    std::int64_t integer = 0;
    std::string text;
};

// Reads one table's live rows in file order: data pages in usage-map order,
// rows in slot order, overflow pointers followed where they stand. Row
// flags are read here rather than through mdb_fetch_row, which takes the
// deleted and overflow flags the wrong way round.
class TableReader
{
public:
    TableReader(MdbHandle *mdb, MdbTableDef *table);

    const std::vector<ColumnInfo> &columns() const { return m_columns; }

    // Calls sink once per row; returns the number of rows.
    std::uint64_t readRows(const std::function<void(const std::vector<Value> &)> &sink);

private:
    std::vector<std::uint32_t> ownedPages() const;
    void readSlot(std::uint32_t page, unsigned slot, const std::function<void(const std::vector<Value> &)> &sink);
    void decodeRow(int start, int size);
    void readMemo(const unsigned char *field, std::size_t size, std::string &bytes);

    MdbHandle *m_mdb;
    MdbTableDef *m_table;
    std::vector<ColumnInfo> m_columns;
    std::vector<MdbColumn *> m_mdbColumns;
    std::vector<MdbField> m_fields;
    std::vector<Value> m_values;
    std::string m_scratch;
};

} // namespace kelvane::reader
