// SPDX-License-Identifier: GPL-3.0-or-later
#include "grid/IndicatorHeader.h"

#include <QPainter>
#include <QPolygon>

namespace kelvane {

IndicatorHeader::IndicatorHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
}

void IndicatorHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid() || !model())
        return;
    painter->save();
    painter->fillRect(rect, palette().color(QPalette::Button));
    painter->setPen(palette().color(QPalette::Dark));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    // The model marks the current record with a non-empty text.
    if (!model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString().isEmpty()) {
        const QPoint c = rect.center();
        const QPolygon arrow({QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() + 2, c.y()), QPoint(c.x() - 2, c.y() + 4)});
        painter->setPen(Qt::black);
        painter->setBrush(Qt::black);
        painter->drawPolygon(arrow);
    }
    painter->restore();
}

} // namespace kelvane
