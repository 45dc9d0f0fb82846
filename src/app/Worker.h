// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace kelvane {

// Runs one piece of long work on a thread of its own, and tells its end on
// the thread this object lives in. The work gets a stop flag, to look at
// between its steps; whatever it makes it keeps where the caller reads it
// once finished() has come (the thread has ended by then).
class Worker : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void(const std::atomic_bool &stop)>;

    explicit Worker(QObject *parent = nullptr);
    ~Worker() override; // stop()

    // Once per worker. An object lent (without a parent) belongs to the
    // work's thread while the work runs, so that its signals reach its own
    // children directly there, and to this object's thread again before the
    // work is over; the caller leaves it alone meanwhile.
    void start(Work work, QObject *lent = nullptr);
    // Raises the stop flag and waits for the work to return; finished() does
    // not follow.
    void stop();
    // From start() until finished() was emitted, or stop().
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    void finished();

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic_bool m_stop{false};
    bool m_busy = false;
};

} // namespace kelvane
