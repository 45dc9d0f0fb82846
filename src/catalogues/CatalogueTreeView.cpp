// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogues/CatalogueTreeView.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace kelvane {

CatalogueTreeView::CatalogueTreeView(QWidget *parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    setUniformRowHeights(true); // trees of many thousand nodes
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CatalogueTreeView::mousePressEvent(QMouseEvent *event)
{
    if (!indexAt(event->position().toPoint()).isValid()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void CatalogueTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeView::mouseDoubleClickEvent(event);
    Q_EMIT dblClick();
}

void CatalogueTreeView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        Q_EMIT enterPressed();
        return;
    }
    // Not the view's own use of the key (a search by the letters typed).
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        event->accept();
        Q_EMIT spacePressed();
        return;
    }
    QTreeView::keyPressEvent(event);
}

} // namespace kelvane
