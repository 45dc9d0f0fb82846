// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Snapshot.h"

#include <cstdint>
#include <vector>

namespace kelvane {

// Stable sort of snapshot rows on one column: nulls first when ascending,
// texts in dictionary order (accents and letter case only break ties),
// rows with equal values keep their order.
void sortRows(const Snapshot &snapshot, std::vector<std::uint32_t> &rows, int column, bool descending);

// The key texts are compared by: accents removed, letter case folded.
QString dictionaryKey(const QString &text);

} // namespace kelvane
