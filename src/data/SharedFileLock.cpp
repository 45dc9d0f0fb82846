#include "SharedFileLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kelvane {

SharedFileLock::~SharedFileLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

SharedFileLock::Result SharedFileLock::acquire(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Result::Missing : Result::Unreadable;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return Result::HeldForWriting;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    return Result::Locked;
}

} // namespace kelvane
