// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/DocumentState.h"

#include <cstdint>
#include <vector>

namespace kelvane::library {

// The rows of a document list by CodeDoc, a repeated code standing for its
// first row. An open-addressing table of row numbers and hash tags: built
// and searched at 100,000 documents in a few milliseconds, several times
// faster than a QHash of strings, which allocates a node per entry.
class CodeIndex {
public:
    // documents must outlive the index.
    explicit CodeIndex(const DocumentStates &documents);

    // The row of code, -1 when no row has it.
    qsizetype find(const QString &code) const;

private:
    struct Slot {
        std::uint32_t row = 0; // row + 1; 0 for an empty slot
        std::uint32_t tag = 0; // high bits of the code's hash
    };
    qsizetype find(const QString &code, std::uint64_t hash) const;

    const DocumentStates &m_documents;
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
};

} // namespace kelvane::library
