// SPDX-License-Identifier: GPL-3.0-or-later
#include "grid/PersoEdit.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace kelvane {

TPersoEdit::TPersoEdit(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
}

void TPersoEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter goes to the next matching row and stays in the box: it must
        // not reach the grid, where it would open the current document.
        QLineEdit::keyPressEvent(event);
        event->accept();
        return;
    }
    const bool character = !event->text().isEmpty();
    if (isHidden() && character) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
    if (character)
        Q_EMIT characterTyped(event);
}

void TPersoEdit::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (QWidget *grid = parentWidget())
        grid->setFocus(Qt::MouseFocusReason);
}

} // namespace kelvane
