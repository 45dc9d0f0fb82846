// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/CodeIndex.h"

#include <bit>

#include <xxhash.h>

namespace kelvane::library {
namespace {

// Hashes the code's raw UTF-16 bytes, so two equal strings always give the same hash, whatever
// their allocation.
std::uint64_t hashOf(const QString &code)
{
    return XXH3_64bits(code.constData(), std::size_t(code.size()) * sizeof(QChar));
}

} // namespace

CodeIndex::CodeIndex(const DocumentStates &documents) : m_documents(documents)
{
    // At most half full: short probe runs.
    const std::size_t size = std::bit_ceil(std::size_t(documents.size()) * 2 + 2);
    m_slots.resize(size);
    // The slot count is a power of two, so masking with size - 1 wraps a probe around the table.
    // For example, 3 documents give bit_ceil(8) = 8 slots and mask 7, and 0 documents give 2
    // slots. Since there are always more slots than twice the rows, an empty slot always remains,
    // and that empty slot is what ends every probe loop.
    m_mask = size - 1;
    for (qsizetype row = 0; row < documents.size(); ++row) {
        const std::uint64_t hash = hashOf(documents[row].code);
        // The lookup runs before the insertion, so a later row with the same code is never stored.
        if (find(documents[row].code, hash) >= 0)
            continue; // a repeated code keeps its first row
        std::size_t at = hash & m_mask;
        while (m_slots[at].row != 0)
            at = (at + 1) & m_mask;
        // The low bits of the hash choose the first slot. The high 32 bits are kept as the tag.
        m_slots[at] = {std::uint32_t(row + 1), std::uint32_t(hash >> 32)};
    }
}

qsizetype CodeIndex::find(const QString &code) const
{
    return find(code, hashOf(code));
}

qsizetype CodeIndex::find(const QString &code, std::uint64_t hash) const
{
    const std::uint32_t tag = std::uint32_t(hash >> 32);
    // Linear probing up to the first empty slot. The tag check skips the string comparison for
    // nearly every other code met on the way.
    for (std::size_t at = hash & m_mask; m_slots[at].row != 0; at = (at + 1) & m_mask) {
        const Slot &slot = m_slots[at];
        if (slot.tag == tag && m_documents[slot.row - 1].code == code)
            return qsizetype(slot.row) - 1;
    }
    return -1;
}

} // namespace kelvane::library
