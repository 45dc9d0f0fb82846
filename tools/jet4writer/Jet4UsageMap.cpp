// SPDX-License-Identifier: GPL-3.0-or-later
#include "Jet4UsageMap.h"

#include <algorithm>

namespace jet4::detail {
namespace {
constexpr std::uint32_t InlinePages = (UsageMapRowSize - 5) * 8;
}

Bytes inlineMap(std::uint32_t start, std::uint32_t from, std::uint32_t to)
{
    Bytes row(UsageMapRowSize, 0);
    put32(row.data() + 1, start);
    for (std::uint32_t p = std::max(from, start); p < to && p - start < InlinePages; ++p)
        row[5 + (p - start) / 8] |= std::uint8_t(1u << ((p - start) % 8));
    return row;
}

bool ownedPagesMap(const std::vector<std::uint32_t> &pages, std::uint32_t firstMapPage, UsageMap *map)
{
    map->mapPages.clear();
    if (pages.empty()) {
        map->row = inlineMap(0, 0, 0);
        return true;
    }
    if (pages.back() - pages.front() < InlinePages) {
        const std::uint32_t start = pages.front();
        map->row.assign(UsageMapRowSize, 0);
        put32(map->row.data() + 1, start);
        for (std::uint32_t p : pages)
            map->row[5 + (p - start) / 8] |= std::uint8_t(1u << ((p - start) % 8));
        return true;
    }
    if (pages.back() / PagesPerMapPage >= MaxMapPages)
        return false;
    map->row.assign(UsageMapRowSize, 0);
    map->row[0] = 0x01;
    std::uint32_t current = ~0u;
    for (std::uint32_t p : pages) {
        const std::uint32_t index = p / PagesPerMapPage;
        if (index != current) {
            current = index;
            Page page{};
            page[0] = PageUsageMap;
            page[1] = 0x01;
            map->mapPages.push_back(page);
            put32(map->row.data() + 1 + 4 * index, firstMapPage + std::uint32_t(map->mapPages.size() - 1));
        }
        const std::uint32_t bit = p % PagesPerMapPage;
        map->mapPages.back()[4 + bit / 8] |= std::uint8_t(1u << (bit % 8));
    }
    return true;
}

} // namespace jet4::detail
