// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/AfterFirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace kelvane {

AfterFirstPaint::AfterFirstPaint(QWidget *widget, std::function<void()> work)
    : m_widget(widget), m_work(std::move(work))
{
    widget->installEventFilter(this);
}

AfterFirstPaint::~AfterFirstPaint()
{
    if (m_widget)
        m_widget->removeEventFilter(this);
}

void AfterFirstPaint::schedule(QWidget *widget, std::function<void()> work)
{
    auto *once = new AfterFirstPaint(widget, {});
    once->setParent(widget);
    once->m_work = [once, work = std::move(work)] {
        work();
        once->deleteLater();
    };
}

bool AfterFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == m_widget) {
        m_widget->removeEventFilter(this);
        // After the paint has reached the screen, not inside it.
        QTimer::singleShot(0, this, [this] {
            if (m_work)
                std::exchange(m_work, nullptr)();
        });
    }
    return false;
}

} // namespace kelvane
