// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogues/CatalogueTabs.h"

#include <QFontMetrics>
#include <QPainter>

namespace kelvane {

QPoint tabCaptionOrigin(const QRect &r, QSize text, bool selected)
{
    const int left = r.x(), top = r.y();
    const int right = left + r.width(), bottom = top + r.height();
    int x = (right - left - text.width()) / 2 + left; // C++ division truncates toward zero
    const int y = (bottom - top - text.height()) / 2 + top;
    if (selected)
        x += 4;
    return {x, y};
}

CatalogueTabBar::CatalogueTabBar(QWidget *parent) : QTabBar(parent)
{
    setDrawBase(false);
    setExpanding(false);
    setElideMode(Qt::ElideNone);
}

QSize CatalogueTabBar::tabSizeHint(int) const
{
    QFont small = font();
    small.setPointSize(8);
    return {m_tabWidth, QFontMetrics(small).height() + 8};
}

QSize CatalogueTabBar::minimumTabSizeHint(int index) const
{
    return tabSizeHint(index);
}

void CatalogueTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_drawTab)
        return;
    m_canvas = &painter;
    for (int i = 0; i < count(); ++i)
        m_drawTab(i, i == currentIndex(), tabRect(i));
    m_canvas = nullptr;
}

CataloguePageControl::CataloguePageControl(QWidget *parent)
    : QTabWidget(parent), m_tabBar(new CatalogueTabBar(this))
{
    setTabBar(m_tabBar);
    setDocumentMode(true);
}

} // namespace kelvane
