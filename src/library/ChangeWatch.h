// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/ChangeHistory.h"

#include <QObject>
#include <QThread>

#include <memory>

namespace kelvane {
class Snapshot;
}

namespace kelvane::library {

// Records an opening of the reference off the caller's thread: the PDFs'
// stamps, the snapshot files and the comparison take far more than the
// few milliseconds a start may give them at 100,000 documents.
class ChangeWatch : public QObject {
    Q_OBJECT
public:
    explicit ChangeWatch(QObject *parent = nullptr);
    ~ChangeWatch() override; // waits for a running record: its files are written whole

    // rows: documentRows() of the reference, read on the caller's thread.
    void start(const QString &store, std::shared_ptr<const Snapshot> rows);

Q_SIGNALS:
    // On the caller's thread: what the opening told, and the documents of
    // the reference as read.
    void finished(const kelvane::library::ChangeReport &report, const kelvane::library::DocumentStates &documents);

private:
    std::unique_ptr<QThread> m_thread;
};

} // namespace kelvane::library
