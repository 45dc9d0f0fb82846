// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <Qt>

#include <optional>

namespace kelvane {

// One column of a data grid: the field it shows, its title and the look of
// its title cell. Title colours given here hold until the grid first paints;
// from then on the grid colours the active title itself.
struct GridColumn {
    QString field = {};
    QString title = {}; // empty: the field's name
    int width = 64;
    Qt::Alignment alignment = {};
    std::optional<QColor> titleBackColor = {};
    std::optional<QColor> titleFontColor = {};
    std::optional<QFont> titleFont = {};
};

} // namespace kelvane
