// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>

class QSvgRenderer;

namespace kelvane {

// The program's artwork is drawn from its vector sources at the device
// pixels of the screen it shows on, so it stays sharp at any scale.

// The picture of renderer drawn onto size logical pixels at the device
// pixel ratio dpr (the image carries that ratio). A valid background
// colour fills the image first: the picture is then opaque.
QImage renderSvg(QSvgRenderer &renderer, QSize size, qreal dpr, const QColor &background = {});

// An icon drawn from an SVG file at whatever size and ratio it is asked
// for; with a valid background it is drawn opaque on that colour.
QIcon svgIcon(const QString &file, const QColor &background = {});

} // namespace kelvane
