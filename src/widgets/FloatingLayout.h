// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

namespace kelvane {

// Places free children of one container the way the windows were designed:
// - floating: the control keeps its size and its centre keeps the same
//   fraction of the container's width and height as at design size, moved
//   back inside the container where that would put it across an edge;
// - anchored to the left and bottom edges: keeps its distance to both.
// Watches the container's resizes; placing is done on registration too.
class FloatingLayout : public QObject {
    Q_OBJECT
public:
    // designSize: the container's size the design rectangles refer to.
    FloatingLayout(QWidget *container, QSize designSize);

    void addFloating(QWidget *control, const QRect &design);
    // A control whose design rectangle is its size hint at design place.
    void addFloating(QWidget *control, QPoint designTopLeft);
    void addAnchoredLeftBottom(QWidget *control, const QRect &design);

    // Where a floating control of this design rectangle goes in a container
    // of the given size.
    static QRect floatingRect(const QRect &design, QSize designSize, QSize containerSize);

    void apply();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Kind { Floating, LeftBottom };
    struct Entry {
        QPointer<QWidget> control;
        QRect design;
        Kind kind;
    };
    void place(const Entry &entry, QSize containerSize) const;

    QWidget *m_container;
    QSize m_designSize;
    std::vector<Entry> m_entries;
};

} // namespace kelvane
