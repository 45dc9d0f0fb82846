// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace kelvane {

// Runs some work once, as soon as a widget has been painted for the first
// time: long work that the user need not wait for is done while a window
// they are reading is already on screen. Nothing runs if this object goes
// first.
class AfterFirstPaint : public QObject {
    Q_OBJECT
public:
    AfterFirstPaint(QWidget *widget, std::function<void()> work);
    ~AfterFirstPaint() override;

    // The same for as long as the widget lives, without an owner to keep.
    static void schedule(QWidget *widget, std::function<void()> work);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_widget;
    std::function<void()> m_work;
};

} // namespace kelvane
