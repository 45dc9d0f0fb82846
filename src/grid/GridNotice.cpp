// SPDX-License-Identifier: GPL-3.0-or-later
#include "grid/GridNotice.h"

#include <QEvent>
#include <QFileInfo>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace kelvane {

GridNotice::GridNotice(QWidget *parent) : QLabel(parent)
{
    setObjectName(u"GridNotice"_s);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setMargin(4);
    setAutoFillBackground(true);
    // The toolkit's tooltip colours: readable on every theme, and unlike
    // any row of the grid.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
    setPalette(colours);
    setFrameShape(QFrame::Box);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hide.setSingleShot(true);
    connect(&m_hide, &QTimer::timeout, this, &QWidget::hide);
    parent->installEventFilter(this);
    hide();
}

void GridNotice::showNotice(const QString &text, int shownMs)
{
    setText(text);
    setAccessibleName(text);
    place();
    raise();
    show();
    m_hide.start(shownMs);
}

bool GridNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize && isVisible())
        place();
    return QLabel::eventFilter(watched, event);
}

void GridNotice::place()
{
    const QWidget *owner = parentWidget();
    const int width = owner->width();
    const int height = qMin(heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height(), owner->height());
    setGeometry(0, owner->height() - height, width, height);
}

QString exportDoneText(int rows, const QString &path)
{
    const QString count = QLocale(QLocale::French, QLocale::France).toString(rows);
    return u"Export terminé : %1 %2 dans %3"_s.arg(count, rows > 1 ? u"lignes"_s : u"ligne"_s,
                                                   QFileInfo(path).fileName());
}

} // namespace kelvane
