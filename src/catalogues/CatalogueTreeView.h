// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTreeView>

namespace kelvane {

// A catalogue tree: reports every double-click after the tree's own
// handling (selection, expand or collapse), wherever it was made. A click
// beside the nodes keeps the selected node, so a double-click there still
// means that node.
class CatalogueTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit CatalogueTreeView(QWidget *parent = nullptr);

Q_SIGNALS:
    void dblClick();
    // Return or Enter, on the current node.
    void enterPressed();
    // The space bar without modifiers, on the current node: its preview, as
    // in file managers.
    void spacePressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace kelvane
