// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Constants and little-endian helpers shared by the parts of the writer.
namespace jet4::detail {

inline constexpr int PageSize = 4096;
using Page = std::array<std::uint8_t, PageSize>;
using Bytes = std::vector<std::uint8_t>;

// Page types (first byte of a page; the second byte is always 0x01).
inline constexpr std::uint8_t PageData = 0x01;
inline constexpr std::uint8_t PageTableDef = 0x02;
inline constexpr std::uint8_t PageUsageMap = 0x05;

// Column type codes stored in table definitions.
inline constexpr std::uint8_t CodeBoolean = 0x01;
inline constexpr std::uint8_t CodeInteger = 0x03;
inline constexpr std::uint8_t CodeLong = 0x04;
inline constexpr std::uint8_t CodeMoney = 0x05;
inline constexpr std::uint8_t CodeDouble = 0x07;
inline constexpr std::uint8_t CodeDateTime = 0x08;
inline constexpr std::uint8_t CodeText = 0x0A;
inline constexpr std::uint8_t CodeOle = 0x0B;

// A row is addressed as (page << 8) | row number.
inline std::uint32_t pageRow(std::uint32_t page, std::uint32_t row) { return (page << 8) | row; }

inline void put16(std::uint8_t *at, std::uint32_t v)
{
    at[0] = std::uint8_t(v);
    at[1] = std::uint8_t(v >> 8);
}

inline void put32(std::uint8_t *at, std::uint32_t v)
{
    at[0] = std::uint8_t(v);
    at[1] = std::uint8_t(v >> 8);
    at[2] = std::uint8_t(v >> 16);
    at[3] = std::uint8_t(v >> 24);
}

inline void put64(std::uint8_t *at, std::uint64_t v)
{
    put32(at, std::uint32_t(v));
    put32(at + 4, std::uint32_t(v >> 32));
}

inline void append16(Bytes &out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

} // namespace jet4::detail
