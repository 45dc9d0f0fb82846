// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Jet4Format.h"

namespace jet4::detail {

// A table's owned-pages map: an inline map (type 0: start page + bitmap)
// when its pages fall within 512 pages, else a list of map pages (type 1)
// each covering 32736 pages from a multiple of 32736. Rows are 69 bytes as
// Access writes them.
struct UsageMap {
    Bytes row;
    std::vector<Page> mapPages; // to be written at firstMapPage, firstMapPage + 1, ...
};

inline constexpr std::size_t UsageMapRowSize = 69;
inline constexpr std::uint32_t PagesPerMapPage = (PageSize - 4) * 8;
inline constexpr std::uint32_t MaxMapPages = (UsageMapRowSize - 1) / 4;

// `pages` ascending. False if they lie beyond what a map can address.
bool ownedPagesMap(const std::vector<std::uint32_t> &pages, std::uint32_t firstMapPage, UsageMap *map);
// An inline map with the pages [from, to) set that lie in its range.
Bytes inlineMap(std::uint32_t start, std::uint32_t from, std::uint32_t to);

} // namespace jet4::detail
