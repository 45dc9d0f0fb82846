// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHeaderView>

#include <functional>

namespace kelvane {

// The title row of a data grid. Every title is painted here so that each
// column can have its own title colours and font (from the model's header
// data), and the sorted column can show its arrow at the right end. Each
// click on a title counts, however quick: the second click of a double-click
// is a click too (except on the edge between two titles, where a
// double-click fits the column to its contents).
class TitleHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TitleHeader(QWidget *parent = nullptr);

    // Direction of the arrow to draw in a section: 1 up, -1 down, 0 none.
    void setArrowProvider(std::function<int(int section)> provider) { m_arrow = std::move(provider); }
    void setArrowBoxWidth(int width) { m_arrowBoxWidth = width; }

    // The arrow box at the right end of cell: filled with back, then a
    // small triangle pointing up (direction 1) or down (-1).
    static void drawSortArrow(QPainter *painter, const QRect &cell, int boxWidth, int direction,
                              const QColor &back);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    std::function<int(int)> m_arrow;
    int m_arrowBoxWidth = 15;
};

} // namespace kelvane
