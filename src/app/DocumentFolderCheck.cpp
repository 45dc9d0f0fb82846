// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DocumentFolderCheck.h"

#include "data/DocumentOpener.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kelvane {

QString documentFolderProblem(const QString &referenceFolder, const QStringList &links)
{
    const QDir reference(referenceFolder);
    const QString folder = QDir::cleanPath(reference.absoluteFilePath(u"doc"_s));
    const QString missing = u"Le dossier des documents est introuvable : %1"_s.arg(QDir::toNativeSeparators(folder));
    if (!QFileInfo(folder).isDir())
        return missing;

    // Each folder the links name, listed once, until one file is found.
    QHash<QString, QSet<QString>> listings;
    bool anyLink = false;
    for (const QString &link : links) {
        if (link.isEmpty())
            continue;
        const QString path = documentPath(link);
        if (!insideDocumentFolder(path))
            continue;
        anyLink = true;
        const QFileInfo file(reference.absoluteFilePath(path));
        const QString parent = QDir::cleanPath(file.absolutePath());
        auto listing = listings.find(parent);
        if (listing == listings.end()) {
            const QStringList names = QDir(parent).entryList(QDir::Files | QDir::Hidden | QDir::System);
            listing = listings.insert(parent, QSet<QString>(names.begin(), names.end()));
        }
        if (listing->contains(file.fileName()))
            return {};
    }
    if (!anyLink)
        return {};
    return missing
        + u"\nIl ne contient aucun des documents du référentiel : "
          "choisissez le dossier de référence livré avec ces documents."_s;
}

} // namespace kelvane
