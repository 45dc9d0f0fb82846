// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ChangeWatch.h"

#include "data/DatabaseError.h"
#include "library/CurrentDocuments.h"

#include <QMetaObject>

namespace kelvane::library {

ChangeWatch::ChangeWatch(QObject *parent) : QObject(parent) { }

ChangeWatch::~ChangeWatch()
{
    stop();
}

void ChangeWatch::stop()
{
    if (!m_thread)
        return;
    m_stop = true;
    m_thread->wait();
    m_thread.reset();
    ++m_run; // an answer queued meanwhile is not told
}

void ChangeWatch::start(const QString &store, const TableColumns *columns)
{
    stop();
    m_stop = false;
    // The thread is waited for by stop(): this outlives it. The answer is
    // queued to the watch's thread, and dropped with the watch if it goes.
    m_thread.reset(QThread::create([this, store, columns, run = m_run] {
        DocumentStates documents;
        try {
            documents = documentStates(*columns, false);
        } catch (const DatabaseError &error) {
            QMetaObject::invokeMethod(
                this,
                [this, run, text = error.text()] {
                    if (run == m_run)
                        Q_EMIT failed(text);
                },
                Qt::QueuedConnection);
            return;
        }
        // The columns are no longer read from here on.
        for (DocumentState &d : documents) {
            if (m_stop)
                return;
            d.pdf = pdfStamp(d.link);
        }
        const ChangeReport report = recordOpening(store, documents);
        if (m_stop)
            return;
        // Its indexes too: at 100,000 documents, tens of milliseconds.
        auto current = std::make_shared<const CurrentReference>(std::move(documents));
        QMetaObject::invokeMethod(
            this,
            [this, run, report, current] {
                if (run == m_run)
                    Q_EMIT finished(report, current);
            },
            Qt::QueuedConnection);
    }));
    m_thread->start(QThread::LowPriority);
}

} // namespace kelvane::library
