// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/PreviewFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kelvane::fulltext {

namespace {

QString kindOf(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFDIR:
        return u"c’est un dossier"_s;
    case S_IFIFO:
        return u"c’est un tube nommé (FIFO)"_s;
    case S_IFCHR:
    case S_IFBLK:
        return u"c’est un périphérique"_s;
    case S_IFSOCK:
        return u"c’est une socket"_s;
    default:
        return u"ce n’est pas un fichier ordinaire"_s;
    }
}

bool isInside(const QString &canonical, const QString &folder)
{
    return !folder.isEmpty() && canonical.startsWith(folder + u'/');
}

} // namespace

PreviewFile::PreviewFile(PreviewFile &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(other.m_size), m_error(std::move(other.m_error))
{
}

PreviewFile &PreviewFile::operator=(PreviewFile &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_size = other.m_size;
        m_error = std::move(other.m_error);
    }
    return *this;
}

PreviewFile::~PreviewFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

PreviewFile PreviewFile::refused(const QString &reason)
{
    PreviewFile file;
    file.m_error = reason;
    return file;
}

PreviewFile PreviewFile::open(const QString &referenceFolder, const QString &path, qint64 maxBytes)
{
    const QDir folder(referenceFolder);
    const QString docFolder = QFileInfo(folder.filePath(u"doc"_s)).canonicalFilePath();
    if (referenceFolder.isEmpty() || docFolder.isEmpty())
        return refused(u"le dossier des documents (doc) est introuvable"_s);
    const QFileInfo info(folder.absoluteFilePath(path));
    // Follows every link, as the indexer does: a link inside doc to another
    // file inside doc is fine, one that leads out of it is not.
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        return refused(u"fichier introuvable"_s);
    if (!isInside(canonical, docFolder))
        return refused(u"le fichier est hors du dossier des documents (doc)"_s);

    // Non-blocking: opening a FIFO for reading would otherwise wait for a
    // writer forever. No link followed at the end: the path was resolved
    // above, a link there now was put in since.
    const QByteArray name = QFile::encodeName(canonical);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP)
            return refused(u"le fichier a été remplacé par un lien pendant son ouverture"_s);
        if (error == ENXIO) // a socket cannot be opened at all
            return refused(kindOf(S_IFSOCK));
        if (error == ENOENT || error == ENOTDIR)
            return refused(u"fichier introuvable"_s);
        if (error == EACCES || error == EPERM)
            return refused(u"droits d’accès insuffisants"_s);
        return refused(u"fichier illisible (%1)"_s.arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    PreviewFile file;
    file.m_fd = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return refused(u"fichier illisible (%1)"_s.arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISREG(st.st_mode))
        return refused(kindOf(st.st_mode));
    // A folder on the way may have been swapped for a link since the path
    // was resolved: what was opened is asked where it is.
    const QString opened = QFileInfo(u"/proc/self/fd/%1"_s.arg(fd)).symLinkTarget();
    if (!isInside(opened, docFolder))
        return refused(u"le fichier est hors du dossier des documents (doc)"_s);
    if (st.st_size <= 0)
        return refused(u"le fichier est vide"_s);
    if (st.st_size > maxBytes)
        return refused(u"fichier trop volumineux pour l’aperçu"_s);
    file.m_size = qint64(st.st_size);
    return file;
}

} // namespace kelvane::fulltext
