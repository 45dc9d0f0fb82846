// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

class QKeyEvent;
class QWheelEvent;

namespace kelvane {

// The search box of a data grid, shown over the active column's title.
// The wheel gives the focus back to the grid; typed characters are reported
// after the box has handled them, and dropped while the box is hidden.
class TPersoEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TPersoEdit(QWidget *parent = nullptr);

Q_SIGNALS:
    void characterTyped(QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};

} // namespace kelvane
