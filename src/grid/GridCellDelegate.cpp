// SPDX-License-Identifier: GPL-3.0-or-later
#include "grid/GridCellDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

namespace kelvane {

QColor stripeColor(const CellColors &colors, int recordNumber)
{
    return recordNumber % 2 == 0 ? colors.row2Back : colors.row1Back;
}

GridCellDelegate::GridCellDelegate(std::function<CellColors()> colors, QObject *parent)
    : QStyledItemDelegate(parent), m_colors(std::move(colors))
{
}

void GridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);

    const auto *view = qobject_cast<const QAbstractItemView *>(opt.widget);
    const bool current = view && view->currentIndex() == index;
    const CellColors colors = m_colors();
    const QColor back = current ? colors.activeCellBack : stripeColor(colors, index.row() + 1);
    if (current)
        opt.palette.setColor(QPalette::Text, colors.activeCellFont);
    painter->fillRect(opt.rect, back);
    opt.backgroundBrush = back;

    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

} // namespace kelvane
