// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Worker.h"

#include <QThread>

namespace kelvane {

Worker::Worker(QObject *parent) : QObject(parent) { }

Worker::~Worker()
{
    stop();
}

void Worker::start(Work work, QObject *lent)
{
    if (m_thread)
        return;
    m_busy = true;
    m_thread.reset(QThread::create([this, work = std::move(work), lent, home = thread()] {
        work(m_stop);
        if (lent)
            lent->moveToThread(home);
        // Dropped if this object goes first; after stop() it finds nothing to tell.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_busy)
                    return;
                m_thread->wait(); // returning from here: what the work made is all visible
                m_busy = false;
                Q_EMIT finished();
            },
            Qt::QueuedConnection);
    }));
    if (lent)
        lent->moveToThread(m_thread.get());
    m_thread->start();
}

void Worker::stop()
{
    if (!m_thread)
        return;
    m_stop = true;
    m_thread->wait();
    m_busy = false;
}

} // namespace kelvane
