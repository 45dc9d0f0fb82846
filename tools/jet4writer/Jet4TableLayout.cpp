// SPDX-License-Identifier: GPL-3.0-or-later
#include "Jet4TableLayout.h"

#include <algorithm>
#include <cstring>

namespace jet4::detail {
namespace {

constexpr int HeaderSize = 63;       // up to the first column descriptor
constexpr int DescriptorSize = 25;
constexpr int ContinuationHeader = 8; // type, free space, next page
constexpr std::uint32_t SortGeneral = 0x0409;
// Both Access and Jackcess write this value in the two "unknown" fields
// that must match (definition +12, descriptor +1).
constexpr std::uint32_t DefinitionTag = 0x0659;

int fixedLength(std::uint8_t code)
{
    switch (code) {
    case CodeBoolean: return 1;
    case CodeInteger: return 2;
    case CodeLong: return 4;
    case CodeMoney:
    case CodeDouble:
    case CodeDateTime: return 8;
    default: return 0;
    }
}

Bytes definitionBytes(const TableLayout &layout, const TableDefFields &fields)
{
    const auto columnCount = std::uint32_t(layout.columns.size());
    Bytes out(HeaderSize + DescriptorSize * layout.columns.size(), 0);
    std::uint8_t *h = out.data();
    h[0] = PageTableDef;
    h[1] = 0x01;
    put32(h + 12, DefinitionTag);
    put32(h + 16, fields.rowCount);
    h[24] = 0x01;
    h[40] = layout.system ? 0x53 : 0x4E;
    put16(h + 41, columnCount);
    put16(h + 43, std::uint32_t(layout.variableColumns.size()));
    put16(h + 45, columnCount);
    put32(h + 55, fields.ownedPagesMap);
    put32(h + 59, fields.freePagesMap);

    std::uint8_t *d = h + HeaderSize;
    for (const ColumnLayout &c : layout.columns) {
        d[0] = c.code;
        put32(d + 1, DefinitionTag);
        put16(d + 5, c.number);
        put16(d + 7, c.varIndex);
        put16(d + 9, c.number);
        if (c.code == CodeText)
            put16(d + 11, SortGeneral);
        d[15] = c.fixed ? 0x03 : 0x02;
        d[16] = c.code == CodeText ? 0x01 : 0x00; // compressed Unicode allowed
        put16(d + 21, c.fixedOffset);
        put16(d + 23, c.length);
        d += DescriptorSize;
    }
    for (const ColumnLayout &c : layout.columns) {
        append16(out, std::uint32_t(c.name.size() * 2));
        for (QChar ch : c.name)
            append16(out, ch.unicode());
    }
    append16(out, 0xFFFF); // no variable-column usage maps follow
    put32(out.data() + 8, std::uint32_t(out.size()));
    return out;
}

int pagesFor(std::size_t length)
{
    if (length <= std::size_t(PageSize))
        return 1;
    const std::size_t rest = length - PageSize;
    constexpr std::size_t perPage = PageSize - ContinuationHeader;
    return 1 + int((rest + perPage - 1) / perPage);
}

std::size_t definitionLength(const TableLayout &layout)
{
    std::size_t length = HeaderSize + DescriptorSize * layout.columns.size() + 2;
    for (const ColumnLayout &c : layout.columns)
        length += 2 + 2 * std::size_t(c.name.size());
    return length;
}

} // namespace

TableLayout layoutTable(const QString &name, const std::vector<ColumnSpec> &columns, bool system)
{
    TableLayout t;
    t.name = name;
    t.system = system;
    t.columns.reserve(columns.size());
    for (const ColumnSpec &spec : columns) {
        ColumnLayout c;
        c.name = spec.name;
        c.code = spec.code;
        c.number = std::uint16_t(t.columns.size());
        c.varIndex = std::uint16_t(t.variableColumns.size());
        c.maxChars = spec.maxChars;
        c.fixed = fixedLength(spec.code) > 0;
        if (c.fixed) {
            c.length = std::uint16_t(fixedLength(spec.code));
            if (spec.code != CodeBoolean) {
                c.fixedOffset = std::uint16_t(t.fixedSize);
                t.fixedSize += c.length;
            }
        } else {
            c.length = spec.code == CodeText ? std::uint16_t(spec.maxChars * 2) : 0;
            t.variableColumns.push_back(int(t.columns.size()));
        }
        t.columns.push_back(c);
    }
    return t;
}

int tableDefPageCount(const TableLayout &layout)
{
    return pagesFor(definitionLength(layout));
}

std::vector<Page> tableDefPages(const TableLayout &layout, const TableDefFields &fields,
                                const std::vector<std::uint32_t> &pages)
{
    const Bytes def = definitionBytes(layout, fields);
    std::vector<Page> out(pages.size(), Page{});
    std::size_t done = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        Page &p = out[i];
        const std::size_t start = i == 0 ? 0 : ContinuationHeader;
        const std::size_t n = std::min(def.size() - done, PageSize - start);
        std::memcpy(p.data() + start, def.data() + done, n);
        done += n;
        p[0] = PageTableDef;
        p[1] = 0x01;
        const auto used = int(start + n);
        put16(p.data() + 2, std::uint32_t(std::max(0, PageSize - used - ContinuationHeader)));
        put32(p.data() + 4, i + 1 < pages.size() ? pages[i + 1] : 0);
    }
    return out;
}

} // namespace jet4::detail
