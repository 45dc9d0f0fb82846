// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace kelvane {

// The program's icon: the one the desktop installs under the program's id
// (dist/freedesktop), else the logo built into the program, so that X11
// window lists and task bars show it even when it is not installed.
QIcon applicationIcon();

} // namespace kelvane
