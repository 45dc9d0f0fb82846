// SPDX-License-Identifier: GPL-3.0-or-later
#include "grid/TitleHeader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <cstdlib>

namespace kelvane {

namespace {

// A one-pixel line from a to b, b itself left out, so that joined segments
// meet without drawing their common point twice.
void lineTo(QPainter *painter, QPoint a, QPoint b)
{
    const int dx = std::abs(b.x() - a.x()), sx = a.x() < b.x() ? 1 : -1;
    const int dy = -std::abs(b.y() - a.y()), sy = a.y() < b.y() ? 1 : -1;
    int error = dx + dy;
    QPoint p = a;
    while (p != b) {
        painter->drawPoint(p);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            p.rx() += sx;
        }
        if (twice <= dx) {
            error += dx;
            p.ry() += sy;
        }
    }
}

} // namespace

TitleHeader::TitleHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

void TitleHeader::drawSortArrow(QPainter *painter, const QRect &cell, int boxWidth, int direction,
                                const QColor &back)
{
    // Edges as exclusive coordinates: right is one past the cell's last pixel.
    const int cellRight = cell.x() + cell.width();
    const int cellBottom = cell.y() + cell.height();
    const QRect box(QPoint(cellRight - boxWidth, cell.y() + 1), QPoint(cellRight - 2, cellBottom - 2));
    painter->fillRect(box, back);
    const int r = cellRight - 1;
    const int t = cell.y() + 1;
    const QColor grey(128, 128, 128);
    const QColor white(255, 255, 255);
    if (direction > 0) {
        painter->setPen(grey);
        lineTo(painter, {r - 10, t + 11}, {r - 7, t + 5});
        painter->setPen(white);
        lineTo(painter, {r - 6, t + 5}, {r - 3, t + 11});
        lineTo(painter, {r - 3, t + 11}, {r - 10, t + 11});
    } else if (direction < 0) {
        painter->setPen(grey);
        lineTo(painter, {r - 3, t + 5}, {r - 10, t + 5});
        lineTo(painter, {r - 10, t + 5}, {r - 7, t + 11});
        painter->setPen(white);
        lineTo(painter, {r - 6, t + 11}, {r - 3, t + 5});
    }
}

void TitleHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid() || !model())
        return;
    painter->save();
    const QVariant backData = model()->headerData(logicalIndex, orientation(), Qt::BackgroundRole);
    const QVariant fontColorData = model()->headerData(logicalIndex, orientation(), Qt::ForegroundRole);
    const QVariant fontData = model()->headerData(logicalIndex, orientation(), Qt::FontRole);
    const QColor back = backData.isValid() ? backData.value<QColor>() : palette().color(QPalette::Button);
    const QColor text =
        fontColorData.isValid() ? fontColorData.value<QColor>() : palette().color(QPalette::ButtonText);

    painter->fillRect(rect, back);
    painter->setPen(palette().color(QPalette::Dark));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());

    painter->setFont(fontData.isValid() ? fontData.value<QFont>() : font());
    painter->setPen(text);
    const QString title = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const QRect textRect = rect.adjusted(2, 0, -3, 0);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(title, Qt::ElideRight, textRect.width()));

    if (const int direction = m_arrow ? m_arrow(logicalIndex) : 0)
        drawSortArrow(painter, rect, m_arrowBoxWidth, direction, back);
    painter->restore();
}

void TitleHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int pos = event->position().toPoint().x();
    const int section = logicalIndexAt(pos);
    const int margin = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    const int left = sectionViewportPosition(section);
    const bool onTitle = section >= 0 && pos >= left + margin && pos < left + sectionSize(section) - margin;
    if (event->button() == Qt::LeftButton && onTitle) {
        // Taken as a press: the release that follows reports the click.
        mousePressEvent(event);
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

} // namespace kelvane
