// SPDX-License-Identifier: GPL-3.0-or-later
// libmdb 1.0.0 parses each catalog entry's property blob (LvProp) without
// bounds checks: a damaged blob makes it loop forever or read past its
// buffer. We need no properties, so this definition replaces the library's
// (called through its PLT): it checks the blob's structure, turns a bad one
// into a "damaged file" error, and hands libmdb no properties at all.

#include "data/reader/Failure.h"
#include "data/reader/Mdb.h"

#include <cstring>

namespace {

using kelvane::reader::le16;
using kelvane::reader::le32;

bool namesValid(const unsigned char *p, std::size_t len)
{
    std::size_t pos = 0;
    while (pos < len) {
        if (pos + 2 > len)
            return false;
        const std::size_t nameLen = le16(p + pos);
        pos += 2 + nameLen;
        if (pos > len)
            return false;
    }
    return true;
}

bool valuesValid(const unsigned char *p, std::size_t len)
{
    if (len < 6)
        return false;
    std::size_t pos = 6 + le16(p + 4);
    if (pos > len)
        return false;
    while (pos < len) {
        if (pos + 8 > len)
            return false;
        const std::size_t recordLen = le16(p + pos);
        const std::size_t valueLen = le16(p + pos + 6);
        if (recordLen < 8 || pos + recordLen > len || 8 + valueLen > recordLen)
            return false;
        pos += recordLen;
    }
    return true;
}

bool blobValid(const unsigned char *p, std::size_t len)
{
    if (len < 4 || (std::memcmp(p, "KKD", 4) != 0 && std::memcmp(p, "MR2", 4) != 0))
        return false;
    std::size_t pos = 4;
    while (pos < len) {
        if (pos + 6 > len)
            return false;
        const std::size_t recordLen = le32(p + pos);
        const unsigned type = le16(p + pos + 4);
        if (recordLen < 6 || recordLen > len - pos)
            return false;
        const unsigned char *body = p + pos + 6;
        const std::size_t bodyLen = recordLen - 6;
        if (type == 0x80 && !namesValid(body, bodyLen))
            return false;
        if (type <= 0x02 && !valuesValid(body, bodyLen))
            return false;
        pos += recordLen;
    }
    return true;
}

} // namespace

extern "C" GPtrArray *mdb_kkd_to_props(MdbHandle *, void *buffer, size_t len)
{
    if (!blobValid(static_cast<const unsigned char *>(buffer), len))
        kelvane::reader::failDamaged("propriétés d'un objet illisibles");
    return nullptr;
}
