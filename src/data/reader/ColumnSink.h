// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/reader/TableReader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kelvane::reader {

// The tables as a column stream (ColumnStream.h), gathered row by row
// beside the database image and written out from where they were gathered.
class ColumnSink
{
public:
    // rowsExpected: what the table's definition announces, to size the
    // columns once (more or fewer rows are still taken).
    void beginTable(const std::string &name, const std::vector<ColumnInfo> &columns, std::uint64_t rowsExpected);
    void insertRow(const std::vector<Value> &values);
    void endTable();

    // The size of the whole stream, and the stream, piece by piece.
    std::uint64_t size() const;
    void write(const std::function<void(const void *, std::size_t)> &write) const;
    // The stream written from the start of a memory file the parent made
    // (and sized) for it, through a mapping: no write calls, no copy
    // through a pipe.
    void writeToMemoryFile(int fd) const;

private:
    struct Column {
        std::string name;
        ColumnKind kind = ColumnKind::Other;
        std::vector<std::uint64_t> nulls;
        std::vector<std::int64_t> integers;
        std::vector<std::uint64_t> bits;
        std::vector<std::uint32_t> offsets;
        // The texts one after the other, in blocks that are never moved
        // once full: growing one block would copy all of it again and again.
        std::vector<std::string> text;
        std::uint64_t textBytes = 0;
    };
    struct Table {
        std::string name;
        std::uint64_t rows = 0;
        std::vector<Column> columns;
    };

    static void appendText(Column &column, const std::string &text);

    std::vector<Table> m_tables; // the last one is being filled
};

} // namespace kelvane::reader
