// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/KeyboardEntry.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QWidget>

namespace kelvane {

void makeKeyboardEntry(QWidget *control)
{
    control->setFocusPolicy(Qt::TabFocus);
}

bool isActivationKey(const QKeyEvent *event)
{
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const int key = event->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

void paintFocusFrame(QWidget *control)
{
    if (!control->hasFocus())
        return;
    // A dotted frame in the highlight colour, two pixels wide: it shows on
    // the pictures as well as on the plain background, at any scale.
    QPainter painter(control);
    QPen pen(control->palette().color(QPalette::Highlight), 2, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(control->rect()).adjusted(1, 1, -1, -1));
}

} // namespace kelvane
