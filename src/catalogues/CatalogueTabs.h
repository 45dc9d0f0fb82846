// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTabBar>
#include <QTabWidget>

#include <functional>

class QPainter;

namespace kelvane {

// Where a tab caption of size text is written in the tab rectangle r
// (right and bottom exclusive): centred with truncating division, the
// selected tab's caption 4 pixels right of centre.
QPoint tabCaptionOrigin(const QRect &r, QSize text, bool selected);

// A tab row whose tabs are drawn by its owner, one call per tab, on the
// canvas the row exposes while it paints. Tabs are flat and of fixed width.
class CatalogueTabBar : public QTabBar {
    Q_OBJECT
public:
    using DrawTab = std::function<void(int index, bool selected, const QRect &rect)>;

    explicit CatalogueTabBar(QWidget *parent = nullptr);
    void setDrawTab(DrawTab drawTab) { m_drawTab = std::move(drawTab); }
    void setTabWidth(int width) { m_tabWidth = width; }
    // The painter of the paint in progress; null outside painting.
    QPainter *canvas() const { return m_canvas; }

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    DrawTab m_drawTab;
    int m_tabWidth = 200;
    QPainter *m_canvas = nullptr;
};

// A page control with a CatalogueTabBar.
class CataloguePageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit CataloguePageControl(QWidget *parent = nullptr);
    CatalogueTabBar *catalogueTabBar() const { return m_tabBar; }

private:
    CatalogueTabBar *m_tabBar;
};

} // namespace kelvane
