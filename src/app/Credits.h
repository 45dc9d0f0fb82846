// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace kelvane {

// The six credit lines of the credits strips, in order: full title,
// originator, design and production, database entry, programming, web site.
QStringList creditLines();

} // namespace kelvane
