// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// libmdb 1.0.0's header includes glib inside extern "C", which g++ rejects
// unless glib was included first.
#include <glib.h>
#include <mdbtools.h>

#include <cstdint>
#include <memory>

namespace kelvane::reader {

inline constexpr std::size_t kPageSize = 4096;

struct MdbCloser {
    void operator()(MdbHandle *mdb) const noexcept { mdb_close(mdb); }
};
struct TableDefFree {
    void operator()(MdbTableDef *table) const noexcept { mdb_free_tabledef(table); }
};
using MdbPtr = std::unique_ptr<MdbHandle, MdbCloser>;
using TableDefPtr = std::unique_ptr<MdbTableDef, TableDefFree>;

inline std::uint16_t le16(const unsigned char *p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}
inline std::uint32_t le32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
        | (std::uint32_t(p[3]) << 24);
}

} // namespace kelvane::reader
