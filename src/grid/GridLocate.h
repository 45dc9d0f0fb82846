// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kelvane {

class Dataset;

// The position of the first row, searching from position from to the end
// and then from the start, whose value in field begins with text, accents
// and letter case ignored; -1 when no row does or text is empty.
int locateRow(const Dataset &dataset, int field, const QString &text, int from = 0);

} // namespace kelvane
