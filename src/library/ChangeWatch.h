// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/ChangeHistory.h"
#include "library/CurrentDocuments.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

namespace kelvane {
class TableColumns;
}

namespace kelvane::library {

// Records an opening of the reference off the caller's thread: reading the
// documents, the PDFs' stamps, the snapshot files and the comparison take
// far more than the few milliseconds a start may give them at 100,000
// documents.
class ChangeWatch : public QObject {
    Q_OBJECT
public:
    explicit ChangeWatch(QObject *parent = nullptr);
    ~ChangeWatch() override; // stop()

    // columns: the reference's tables, read on the watch's thread; they must
    // stay as they are until stop() or the end of the watch.
    void start(const QString &store, const TableColumns *columns);
    // Raises the stop flag and waits for the thread: what is left of the
    // reading is dropped and nothing is told, but a record already begun is
    // written whole. Called before the columns go.
    void stop();

Q_SIGNALS:
    // On the caller's thread: what the opening told, and the documents of
    // the reference as read.
    void finished(const kelvane::library::ChangeReport &report,
                  std::shared_ptr<const kelvane::library::CurrentReference> current);
    // The documents could not be read (French text).
    void failed(const QString &error);

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic_bool m_stop{false};
    int m_run = 0; // which start() an answer comes from; the watch's thread only
};

} // namespace kelvane::library
