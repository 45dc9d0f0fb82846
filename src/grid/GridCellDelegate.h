// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>

namespace kelvane {

// Colours of a grid's data cells.
struct CellColors {
    QColor row1Back;       // odd record numbers
    QColor row2Back;       // even record numbers
    QColor activeCellBack; // the current cell
    QColor activeCellFont;
};

// Background of a record that is not the current cell; a record number of
// -1 (unknown) counts as odd.
QColor stripeColor(const CellColors &colors, int recordNumber);

// Paints data cells striped by record number, and the current cell in its
// own colours whatever its stripe. Selection is not shown: the grids browse
// one record at a time.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // colors is asked at every paint, so a change shows at the next repaint.
    explicit GridCellDelegate(std::function<CellColors()> colors, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    std::function<CellColors()> m_colors;
};

} // namespace kelvane
