// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

namespace kelvane {

// Tahoma at a character height in pixels (the designs give pixel heights).
// Where Tahoma is missing, a face of close width stands in, so that texts
// still fit the boxes designed for Tahoma.
inline QFont tahoma(int pixelSize, bool bold = false)
{
    static const bool substituted = [] {
        QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
        return true;
    }();
    Q_UNUSED(substituted);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace kelvane
