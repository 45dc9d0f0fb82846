// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ChangeWatch.h"

#include "data/Snapshot.h"
#include "library/CurrentDocuments.h"

#include <QMetaObject>

namespace kelvane::library {

ChangeWatch::ChangeWatch(QObject *parent) : QObject(parent) { }

ChangeWatch::~ChangeWatch()
{
    if (m_thread)
        m_thread->wait();
}

void ChangeWatch::start(const QString &store, std::shared_ptr<const Snapshot> rows)
{
    if (m_thread)
        m_thread->wait();
    // The destructor waits for the thread: this outlives it. The answer is
    // queued to the watch's thread, and dropped with the watch if it goes.
    m_thread.reset(QThread::create([this, store, rows = std::move(rows)] {
        DocumentStates documents = documentStates(*rows);
        ChangeReport report = recordOpening(store, documents);
        QMetaObject::invokeMethod(
            this, [this, report, documents] { Q_EMIT finished(report, documents); }, Qt::QueuedConnection);
    }));
    m_thread->start(QThread::LowPriority);
}

} // namespace kelvane::library
