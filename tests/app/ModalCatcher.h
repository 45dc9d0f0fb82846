// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

// Answers every message box that comes up while it lives, and keeps what
// each one showed.
class ModalCatcher : public QObject {
public:
    struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QPointer<QWidget> parent;
    };

    ModalCatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalCatcher::poll);
        m_timer.start(5);
    }

    QList<Box> boxes;

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        boxes.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                      box->parentWidget()});
        box->done(QMessageBox::Ok);
    }

    QTimer m_timer;
};
