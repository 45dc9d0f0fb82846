// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

namespace kelvane {

// A line of information across the top of a page, which the user closes when
// read: told without a modal box, so that the rest of the page works
// meanwhile. Hidden until showText().
class Banner : public QFrame {
    Q_OBJECT
public:
    explicit Banner(QWidget *parent = nullptr);

    void showText(const QString &text);
    QString text() const;
    QToolButton *closeButton() const { return m_close; }

private:
    QLabel *m_text;
    QToolButton *m_close;
};

} // namespace kelvane
