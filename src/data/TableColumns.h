// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/reader/ColumnStream.h"

#include <QByteArrayView>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelvane {

// The tables of the database as columns, read in place from a column
// stream (reader/ColumnStream.h) that the reader sent or the start-up cache
// kept. The stream comes from outside: parse() checks every size, offset
// and count before anything is read, and refuses the whole stream when one
// is out of place.
class TableColumns {
public:
    using Kind = columnstream::Kind;

    struct Column {
        QByteArrayView name;
        Kind kind = Kind::Other;
        const std::uint64_t *nulls = nullptr;
        const std::int64_t *integers = nullptr; // Integer
        const std::uint64_t *bits = nullptr;    // Boolean
        const std::uint32_t *offsets = nullptr; // Text, DateTime
        const char *text = nullptr;

        bool isNull(int row) const { return nulls[row / 64] >> (row % 64) & 1; }
        std::int64_t integer(int row) const { return integers[row]; }
        bool boolean(int row) const { return bits[row / 64] >> (row % 64) & 1; }
        QByteArrayView textAt(int row) const
        {
            return QByteArrayView(text + offsets[row], qsizetype(offsets[row + 1] - offsets[row]));
        }
    };
    struct Table {
        QByteArrayView name;
        int rowCount = 0;
        std::vector<Column> columns;
        // A column by name, compared as the engine compares identifiers
        // (ASCII letters without regard to case); null when absent.
        const Column *column(QStringView name) const;
    };

    // Nothing when the bytes are not a well-formed stream. The bytes must
    // outlive the result, which points into them.
    static std::optional<TableColumns> parse(QByteArrayView bytes);

    // A table by name, compared as column() compares; null when absent.
    const Table *table(QStringView name) const;
    const std::vector<Table> &tables() const { return m_tables; }

private:
    std::vector<Table> m_tables;
};

} // namespace kelvane
