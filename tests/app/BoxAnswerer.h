// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

// Answers every message box that comes up while it lives by pressing the
// button captioned `press` (the box's Escape button when it has none), and
// keeps each box's text and button captions.
class BoxAnswerer : public QObject {
public:
    struct Box {
        QString text;
        QStringList buttons;
        QWidget *parent;
    };

    explicit BoxAnswerer(QString press = {}) : m_press(std::move(press))
    {
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::poll);
        m_timer.start(5);
    }

    QList<Box> boxes;

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        Box seen{box->text(), {}, box->parentWidget()};
        QAbstractButton *chosen = box->escapeButton();
        for (QAbstractButton *button : box->buttons()) {
            seen.buttons.append(button->text());
            if (button->text() == m_press)
                chosen = button;
        }
        boxes.append(seen);
        if (chosen)
            chosen->click();
        else
            box->done(0);
    }

    QString m_press;
    QTimer m_timer;
};
