// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The tables' rows as columns, which the reader hands back beside the
// database image (which holds none) and the start-up cache keeps: what the
// program works out its start-up rows from without running a query, and
// fills the copy's tables from when a query first reads them. Every number
// is little-endian, every block starts on 8 bytes:
//
//   stream  "KLVCOLS1", u32 table count, u32 0, then the tables
//   table   u64 row count, u32 column count, u32 name bytes, name
//   column  u32 kind, u32 name bytes, u64 text bytes, name,
//           null bits (one u64 per 64 rows, bit set: null), then by kind
//             Integer   one i64 per row (0 where null)
//             Boolean   value bits (one u64 per 64 rows)
//             Text, DateTime   row count + 1 u32 offsets into the text
//                      bytes (first 0, last the text bytes), then the bytes
//             Other    nothing (every row null)
//
// Names and texts are UTF-8; a date-time is text, yyyy-MM-ddTHH:mm:ss.
// The values are those the copy's tables hold once filled, cell for cell.
namespace kelvane::columnstream {

inline constexpr char kMagic[8] = {'K', 'L', 'V', 'C', 'O', 'L', 'S', '1'};

// Same numbers as the reader's column kinds.
enum class Kind : std::uint32_t { Text = 0, Integer = 1, Boolean = 2, DateTime = 3, Other = 4 };

// The type a column of this kind is declared with in the database image.
constexpr const char *declaredType(Kind kind)
{
    switch (kind) {
    case Kind::Text: return "TEXT";
    case Kind::Integer: return "INTEGER";
    case Kind::Boolean: return "BOOLEAN";
    case Kind::DateTime: return "DATETIME";
    case Kind::Other: break;
    }
    return "OTHER";
}

constexpr std::uint64_t padded(std::uint64_t bytes)
{
    return (bytes + 7) & ~std::uint64_t(7);
}

constexpr std::uint64_t bitWords(std::uint64_t rows)
{
    return (rows + 63) / 64;
}

} // namespace kelvane::columnstream
