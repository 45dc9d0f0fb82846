// SPDX-License-Identifier: GPL-3.0-or-later
#include "grid/GridLocate.h"

#include "data/Dataset.h"
#include "data/Folding.h"

namespace kelvane {

int locateRow(const Dataset &dataset, int field, const QString &text, int from)
{
    const QString wanted = foldForMatching(text);
    const int count = dataset.recordCount();
    if (wanted.isEmpty() || count == 0 || field < 0 || field >= dataset.fieldCount())
        return -1;
    from = qBound(0, from, count);
    for (int i = 0; i < count; ++i) {
        const int position = (from + i) % count;
        // Only the value's beginning is folded; the slack covers accents
        // written as separate marks.
        const QString value = dataset.plainStringAt(position, field);
        if (foldForMatching(value.left(wanted.size() + 8)).startsWith(wanted))
            return position;
    }
    return -1;
}

} // namespace kelvane
