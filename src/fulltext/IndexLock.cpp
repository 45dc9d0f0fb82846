// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/IndexLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kelvane::fulltext {

namespace {

// The system's own text is English in the C locale the programs run in.
QString systemErrorText(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return u"accès refusé"_s;
    case ELOOP:
        return u"le fichier de verrou est un lien symbolique"_s;
    case ENOSPC:
    case EDQUOT:
        return u"disque plein"_s;
    case ENOENT:
    case ENOTDIR:
        return u"dossier du cache introuvable"_s;
    case ENOLCK:
        return u"verrouillage impossible sur ce système de fichiers"_s;
    default:
        return u"erreur système %1"_s.arg(error);
    }
}

} // namespace

IndexLock::~IndexLock()
{
    release();
}

IndexLock::State IndexLock::acquire(const QString &indexPath, int waitMs, const std::atomic_bool *stop,
                                    QString *error)
{
    release();
    const QByteArray path = QFile::encodeName(indexPath + u".lock"_s);
    // Not inherited by the extractors; never followed through a link planted in the cache.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        if (error)
            *error = systemErrorText(errno);
        return State::Unavailable;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        if (error)
            *error = u"le fichier de verrou n'est pas un fichier ordinaire"_s;
        return State::Unavailable;
    }
    // flock() has no timeout of its own: tried again every 50 ms until the time is up.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return State::Held;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            if (error)
                *error = systemErrorText(errno);
            ::close(fd);
            return State::Unavailable;
        }
        if (stop && stop->load()) {
            ::close(fd);
            return State::Stopped;
        }
        if (waited.elapsed() >= waitMs) {
            ::close(fd);
            return State::Busy;
        }
        QThread::msleep(50);
    }
}

void IndexLock::release()
{
    if (m_fd >= 0) {
        ::close(m_fd); // drops the flock with the last descriptor of the open file
        m_fd = -1;
    }
}

} // namespace kelvane::fulltext
