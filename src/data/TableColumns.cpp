// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/TableColumns.h"

#include "data/SqlIdentifier.h"

#include <QString>

#include <cstring>
#include <limits>

namespace kelvane {

namespace {

using columnstream::bitWords;
using columnstream::padded;

// Reads forward through the stream; every step checks that what it takes
// is there, so no later read goes past the end.
class Cursor {
public:
    explicit Cursor(QByteArrayView bytes)
        : m_at(reinterpret_cast<const unsigned char *>(bytes.data())), m_left(std::uint64_t(bytes.size()))
    {
    }

    template <typename T>
    bool take(T *value)
    {
        if (m_left < sizeof(T))
            return false;
        std::memcpy(value, m_at, sizeof(T));
        m_at += sizeof(T);
        m_left -= sizeof(T);
        return true;
    }
    // count items of size bytes, then padding to 8: the start of the block.
    const unsigned char *block(std::uint64_t count, std::uint64_t size)
    {
        if (size != 0 && count > m_left / size)
            return nullptr;
        const std::uint64_t bytes = padded(count * size);
        if (bytes > m_left)
            return nullptr;
        const unsigned char *start = m_at;
        m_at += bytes;
        m_left -= bytes;
        return start;
    }
    std::uint64_t left() const { return m_left; }

private:
    const unsigned char *m_at;
    std::uint64_t m_left;
};

bool readColumn(Cursor &cursor, std::uint64_t rows, TableColumns::Column *column)
{
    std::uint32_t kind = 0, nameBytes = 0;
    std::uint64_t textBytes = 0;
    if (!cursor.take(&kind) || !cursor.take(&nameBytes) || !cursor.take(&textBytes))
        return false;
    const auto *name = cursor.block(nameBytes, 1);
    const auto *nulls = cursor.block(bitWords(rows), 8);
    if (!name || !nulls || kind > std::uint32_t(TableColumns::Kind::Other))
        return false;
    column->name = QByteArrayView(reinterpret_cast<const char *>(name), qsizetype(nameBytes));
    column->kind = TableColumns::Kind(kind);
    column->nulls = reinterpret_cast<const std::uint64_t *>(nulls);
    switch (column->kind) {
    case TableColumns::Kind::Integer:
        column->integers = reinterpret_cast<const std::int64_t *>(cursor.block(rows, 8));
        return column->integers && textBytes == 0;
    case TableColumns::Kind::Boolean:
        column->bits = reinterpret_cast<const std::uint64_t *>(cursor.block(bitWords(rows), 8));
        return column->bits && textBytes == 0;
    case TableColumns::Kind::Text:
    case TableColumns::Kind::DateTime: {
        const auto *offsets = reinterpret_cast<const std::uint32_t *>(cursor.block(rows + 1, 4));
        const auto *text = cursor.block(textBytes, 1);
        if (!offsets || !text || offsets[0] != 0 || offsets[rows] != textBytes)
            return false;
        for (std::uint64_t row = 0; row < rows; ++row) {
            if (offsets[row + 1] < offsets[row])
                return false;
        }
        column->offsets = offsets;
        column->text = reinterpret_cast<const char *>(text);
        return true;
    }
    case TableColumns::Kind::Other:
        return textBytes == 0;
    }
    return false;
}

} // namespace

std::optional<TableColumns> TableColumns::parse(QByteArrayView bytes)
{
    // Blocks are read in place as 8-byte numbers.
    if (reinterpret_cast<std::uintptr_t>(bytes.data()) % 8 != 0)
        return std::nullopt;
    Cursor cursor(bytes);
    char magic[sizeof columnstream::kMagic];
    std::uint32_t tableCount = 0, zero = 0;
    if (!cursor.take(&magic) || std::memcmp(magic, columnstream::kMagic, sizeof magic) != 0
        || !cursor.take(&tableCount) || !cursor.take(&zero) || zero != 0)
        return std::nullopt;
    TableColumns parsed;
    for (std::uint32_t t = 0; t < tableCount; ++t) {
        std::uint64_t rows = 0;
        std::uint32_t columnCount = 0, nameBytes = 0;
        if (!cursor.take(&rows) || !cursor.take(&columnCount) || !cursor.take(&nameBytes))
            return std::nullopt;
        const auto *name = cursor.block(nameBytes, 1);
        // Every column takes at least 16 bytes and its null bits: a count
        // the rest of the stream cannot hold is refused before any is read.
        if (!name || rows > std::uint64_t(std::numeric_limits<int>::max() - 1) || columnCount == 0
            || columnCount > cursor.left() / 16 || bitWords(rows) > cursor.left() / 8)
            return std::nullopt;
        Table table;
        table.name = QByteArrayView(reinterpret_cast<const char *>(name), qsizetype(nameBytes));
        table.rowCount = int(rows);
        table.columns.resize(columnCount);
        for (Column &column : table.columns) {
            if (!readColumn(cursor, rows, &column))
                return std::nullopt;
        }
        parsed.m_tables.push_back(std::move(table));
    }
    if (cursor.left() != 0)
        return std::nullopt;
    return parsed;
}

const TableColumns::Table *TableColumns::table(QStringView name) const
{
    for (const Table &table : m_tables) {
        if (sameIdentifier(QString::fromUtf8(table.name), name))
            return &table;
    }
    return nullptr;
}

const TableColumns::Column *TableColumns::Table::column(QStringView name) const
{
    for (const Column &column : columns) {
        if (sameIdentifier(QString::fromUtf8(column.name), name))
            return &column;
    }
    return nullptr;
}

} // namespace kelvane
