// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ImageList.h"

#include "widgets/SvgArt.h"

using namespace Qt::StringLiterals;

namespace kelvane {

TImageList::TImageList(const QString &name, bool masked, QObject *parent) : QObject(parent), m_masked(masked)
{
    setObjectName(name);
    const QColor background = masked ? QColor() : QColor(Qt::white);
    for (int i = 0; i < 9; ++i)
        m_images.append(svgIcon(u":/art/tree-%1.svg"_s.arg(i), background));
}

} // namespace kelvane
