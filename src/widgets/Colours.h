// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

namespace kelvane::colours {

// The named colours of the windows.
inline const QColor moneyGreen{192, 220, 192};
inline const QColor skyBlue{166, 202, 240};
inline const QColor cream{255, 251, 240};
inline const QColor navy{0, 0, 128};
inline const QColor purple{128, 0, 128};
inline const QColor blue{0, 0, 255};
inline const QColor red{255, 0, 0};
// Windows' hot-track system colour, which the title was designed with.
inline const QColor hotTrack{0, 102, 204};
// The desktop colour behind the credits strips: Linux desktops have no such
// system colour; a light blue keeps the purple credits legible.
inline const QColor desktop{196, 214, 236};

} // namespace kelvane::colours
