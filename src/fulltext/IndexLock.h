// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <atomic>

namespace kelvane::fulltext {

// The one-writer rule of a text index: an exclusive flock() on
// "<index>.lock" beside it, held while the index is created or updated, so
// that two programs starting on a fresh cache never build (and throw away)
// each other's index. The lock file is never removed: removing it would let
// a third process lock a new file while the second still holds the old one.
class IndexLock {
public:
    enum class State { Held, Busy, Unavailable, Stopped };

    IndexLock() = default;
    ~IndexLock();
    IndexLock(const IndexLock &) = delete;
    IndexLock &operator=(const IndexLock &) = delete;

    // Waits at most waitMs for the lock. Busy: another process kept it all
    // that time. Unavailable: the lock file cannot be opened (a read-only
    // cache folder, a symbolic link in its place), *error saying why.
    // Stopped: *stop was raised while waiting.
    State acquire(const QString &indexPath, int waitMs, const std::atomic_bool *stop = nullptr,
                  QString *error = nullptr);
    void release();
    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace kelvane::fulltext
