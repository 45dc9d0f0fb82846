// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ClickLabel.h"

#include "widgets/KeyboardEntry.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace kelvane {

ClickLabel::ClickLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void ClickLabel::keyPressEvent(QKeyEvent *event)
{
    if (isActivationKey(event)) {
        event->accept();
        Q_EMIT clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ClickLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    paintFocusFrame(this);
}

} // namespace kelvane
