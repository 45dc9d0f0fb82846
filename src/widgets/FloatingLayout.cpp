// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FloatingLayout.h"

#include <QEvent>

#include <cmath>

namespace kelvane {

FloatingLayout::FloatingLayout(QWidget *container, QSize designSize)
    : QObject(container), m_container(container), m_designSize(designSize)
{
    container->installEventFilter(this);
}

void FloatingLayout::addFloating(QWidget *control, const QRect &design)
{
    m_entries.push_back({control, design, Kind::Floating});
    place(m_entries.back(), m_container->size());
}

void FloatingLayout::addFloating(QWidget *control, QPoint designTopLeft)
{
    addFloating(control, QRect(designTopLeft, control->sizeHint()));
}

void FloatingLayout::addAnchoredLeftBottom(QWidget *control, const QRect &design)
{
    m_entries.push_back({control, design, Kind::LeftBottom});
    place(m_entries.back(), m_container->size());
}

QRect FloatingLayout::floatingRect(const QRect &design, QSize designSize, QSize containerSize)
{
    // Centre as a fraction of the design container, in exact arithmetic.
    const double fx = (design.x() + design.width() / 2.0) / designSize.width();
    const double fy = (design.y() + design.height() / 2.0) / designSize.height();
    const int left = int(std::lround(fx * containerSize.width() - design.width() / 2.0));
    const int top = int(std::lround(fy * containerSize.height() - design.height() / 2.0));
    return {QPoint(left, top), design.size()};
}

void FloatingLayout::place(const Entry &entry, QSize containerSize) const
{
    if (!entry.control)
        return;
    if (entry.kind == Kind::Floating) {
        // Kept inside a container smaller than the design: never cut by its edge.
        QRect rect = floatingRect(entry.design, m_designSize, containerSize);
        rect.moveLeft(qMax(0, qMin(rect.left(), containerSize.width() - rect.width())));
        rect.moveTop(qMax(0, qMin(rect.top(), containerSize.height() - rect.height())));
        entry.control->setGeometry(rect);
    } else {
        const int fromBottom = m_designSize.height() - entry.design.y();
        entry.control->setGeometry(QRect(QPoint(entry.design.x(), containerSize.height() - fromBottom),
                                         entry.design.size()));
    }
}

void FloatingLayout::apply()
{
    const QSize size = m_container->size();
    for (const Entry &entry : m_entries)
        place(entry, size);
}

bool FloatingLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_container && event->type() == QEvent::Resize)
        apply();
    return QObject::eventFilter(watched, event);
}

} // namespace kelvane
