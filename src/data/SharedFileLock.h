#pragma once

#include <QString>

namespace kelvane {

// A shared advisory lock held for as long as the database is in use: other
// readers are not disturbed, a cooperating writer asking for an exclusive
// lock is refused. Nothing is created beside the file.
class SharedFileLock {
public:
    enum class Result { Locked, Missing, HeldForWriting, Unreadable };

    SharedFileLock() = default;
    ~SharedFileLock();
    SharedFileLock(const SharedFileLock &) = delete;
    SharedFileLock &operator=(const SharedFileLock &) = delete;

    Result acquire(const QString &path);
    int fd() const { return m_fd; } // the locked file, -1 before a lock

private:
    int m_fd = -1;
};

} // namespace kelvane
