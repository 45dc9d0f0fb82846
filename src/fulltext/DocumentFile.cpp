// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/DocumentFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kelvane::fulltext {

QString documentFileOf(const QString &link)
{
    if (link.isEmpty() || link.contains(QChar(0)))
        return {};
    QString path = link;
    path.replace(u'\\', u'/');
    // "/x", "C:x", "//server/x": not inside doc; "x/" names no file.
    if (path.startsWith(u'/') || path.endsWith(u'/') || (path.size() >= 2 && path.at(1) == u':'))
        return {};
    QStringList kept;
    for (const QString &part : path.split(u'/')) {
        if (part.isEmpty() || part == u"."_s)
            continue;
        if (part == u".."_s)
            return {};
        kept.append(part);
    }
    if (kept.isEmpty())
        return {};
    return u"doc/"_s + kept.join(u'/') + u".pdf"_s;
}

namespace {

qint64 millisecondsOf(const timespec &time)
{
    return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

// The names directly inside the folder open at fd: those of regular files,
// and those that must be examined one by one (symbolic links, which may
// lead to a file inside doc, and entries of unknown kind).
struct Listing {
    QSet<QByteArray> regular;
    QSet<QByteArray> examined;
};

Listing list(int fd)
{
    Listing listing;
    const int own = ::dup(fd); // closedir() closes the descriptor it was given
    DIR *dir = own >= 0 ? ::fdopendir(own) : nullptr;
    if (!dir) {
        if (own >= 0)
            ::close(own);
        return listing;
    }
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_type == DT_REG)
            listing.regular.insert(QByteArray(entry->d_name));
        else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
            listing.examined.insert(QByteArray(entry->d_name));
    }
    ::closedir(dir);
    return listing;
}

// The check for a path the listing cannot vouch for: a regular file once
// links are followed, whose real place is inside doc.
bool examine(const QDir &folder, const QString &docFolder, const QString &path, LinkedFile *file)
{
    const QFileInfo info(folder.filePath(path));
    if (!info.isFile() || !info.canonicalFilePath().startsWith(docFolder + u'/'))
        return false;
    *file = {path, info.size(), info.lastModified().toMSecsSinceEpoch()};
    return true;
}

} // namespace

QList<LinkedFile> existingDocumentFiles(const QString &referenceFolder, const QStringList &links)
{
    QList<LinkedFile> files;
    const QDir folder(referenceFolder);
    const QString docFolder = QFileInfo(folder.filePath(u"doc"_s)).canonicalFilePath();
    if (docFolder.isEmpty())
        return files;
    const int dirFd = ::open(QFile::encodeName(docFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return files;
    const Listing listing = list(dirFd);
    QSet<QString> seen;
    seen.reserve(links.size());
    for (const QString &link : links) {
        const QString path = documentFileOf(link);
        if (path.isEmpty() || seen.contains(path))
            continue;
        seen.insert(path);
        const QStringView name = QStringView(path).mid(4); // after "doc/"
        LinkedFile file;
        if (name.contains(u'/')) {
            // In a folder of doc: rare, examined as it is.
            if (examine(folder, docFolder, path, &file))
                files.append(file);
            continue;
        }
        const QByteArray encoded = QFile::encodeName(name.toString());
        if (listing.regular.contains(encoded)) {
            // A regular file directly inside doc is inside it; what the
            // listing said is checked again without following a link, in
            // case the entry changed since.
            struct stat st{};
            if (::fstatat(dirFd, encoded.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
                files.append({path, qint64(st.st_size), millisecondsOf(st.st_mtim)});
            else if (examine(folder, docFolder, path, &file))
                files.append(file);
        } else if (listing.examined.contains(encoded) && examine(folder, docFolder, path, &file)) {
            files.append(file);
        }
    }
    ::close(dirFd);
    return files;
}

} // namespace kelvane::fulltext
