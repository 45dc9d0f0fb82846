// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ApplicationIcon.h"

using namespace Qt::StringLiterals;

namespace kelvane {

QIcon applicationIcon()
{
    return QIcon::fromTheme(u"fr.kelvane.kelvane"_s, QIcon(u":/art/logo.svg"_s));
}

} // namespace kelvane
