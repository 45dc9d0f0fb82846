#include "PersoEdit.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace kelvane {

TPersoEdit::TPersoEdit(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
}

void TPersoEdit::keyPressEvent(QKeyEvent *event)
{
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
