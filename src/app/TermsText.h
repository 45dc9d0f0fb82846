// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace kelvane {

// The 45 lines of the terms of use, empty lines between paragraphs.
QStringList termsLines();

} // namespace kelvane
