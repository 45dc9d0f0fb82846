// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SharedFileLock.h"

#include <QDir>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kelvane {

namespace {

QString kindOf(unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFDIR:
        return u"c'est un dossier"_s;
    case S_IFIFO:
        return u"c'est un tube nommé (FIFO)"_s;
    case S_IFCHR:
    case S_IFBLK:
        return u"c'est un périphérique"_s;
    case S_IFSOCK:
        return u"c'est une socket"_s;
    default:
        return u"ce n'est pas un fichier ordinaire"_s;
    }
}

} // namespace

SharedFileLock::~SharedFileLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

SharedFileLock::Result SharedFileLock::acquire(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking: opening a FIFO for reading would otherwise wait for a
    // writer forever. Reads are done with pread on a regular file, which
    // O_NONBLOCK does not affect.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        m_errno = errno;
        struct stat st {};
        // A socket cannot be opened at all (ENXIO): tell it by its type.
        if (m_errno == ENXIO && ::stat(name.constData(), &st) == 0) {
            m_mode = st.st_mode;
            return Result::NotRegular;
        }
        if (m_errno == ENOENT || m_errno == ENOTDIR)
            return Result::Missing;
        return m_errno == ELOOP ? Result::LinkLoop : Result::Unreadable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        m_mode = st.st_mode;
        ::close(fd);
        return Result::NotRegular;
    }
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return Result::HeldForWriting;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_size = qint64(st.st_size);
    return Result::Locked;
}

QString SharedFileLock::failureText(Result result, const QString &path) const
{
    switch (result) {
    case Result::Locked:
        break;
    case Result::Missing:
        if (!path.contains(u'/'))
            return u"Le fichier « %1 » est introuvable dans le dossier courant (%2)."_s.arg(
                path, QDir::toNativeSeparators(QDir::currentPath()));
        return u"Le fichier « %1 » est introuvable."_s.arg(path);
    case Result::HeldForWriting:
        return u"Le fichier « %1 » est ouvert en écriture par un autre programme."_s.arg(path);
    case Result::NotRegular:
        return u"Le fichier « %1 » n'est pas une base de données Access 2000-2003 (Jet 4) : %2."_s.arg(
            path, kindOf(m_mode));
    case Result::LinkLoop:
        return u"Le fichier « %1 » ne peut pas être lu : ses liens symboliques forment une boucle."_s.arg(path);
    case Result::Unreadable:
        if (m_errno == EACCES || m_errno == EPERM)
            return u"Le fichier « %1 » ne peut pas être lu : droits d'accès insuffisants."_s.arg(path);
        return u"Le fichier « %1 » ne peut pas être lu (%2)."_s.arg(path,
                                                                    QString::fromLocal8Bit(std::strerror(m_errno)));
    }
    return {};
}

} // namespace kelvane
