// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kelvane {

// The database file, opened for reading and locked for as long as it is in
// use: a shared advisory lock, so other readers are not disturbed and a
// cooperating writer asking for an exclusive lock is refused. Nothing is
// created beside the file.
//
// The file is opened without blocking and must be a regular file before
// anything else is done with it: a FIFO, a device, a directory or a socket
// under the database's name is refused at once instead of hanging or
// reading forever. The open descriptor is what the reader is given, so the
// file read is the very file checked here.
class SharedFileLock {
public:
    enum class Result { Locked, Missing, HeldForWriting, Unreadable, NotRegular, LinkLoop };

    SharedFileLock() = default;
    ~SharedFileLock();
    SharedFileLock(const SharedFileLock &) = delete;
    SharedFileLock &operator=(const SharedFileLock &) = delete;

    Result acquire(const QString &path);

    // The open file (close-on-exec) and its size, once Locked.
    int fd() const { return m_fd; }
    qint64 size() const { return m_size; }

    // The French text for a failed acquire() of path.
    QString failureText(Result result, const QString &path) const;

private:
    int m_fd = -1;
    qint64 m_size = 0;
    int m_errno = 0;        // of the failed open
    unsigned m_mode = 0;    // file type found when NotRegular
};

} // namespace kelvane
