// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/LibraryPaths.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace kelvane::library {

QString libraryRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/kelvane"_s;
}

QString referenceStore(const QString &referenceFolder)
{
    // canonicalFilePath() is empty for a folder that does not exist, so such a folder is keyed by
    // its absolute path instead.
    QString folder = QFileInfo(referenceFolder).canonicalFilePath();
    if (folder.isEmpty())
        folder = QFileInfo(referenceFolder).absoluteFilePath();
    // The hex digest has 64 digits; left(32) keeps the first 32, that is 128 bits of the hash.
    const QByteArray key = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return libraryRoot() + u"/references/"_s + QString::fromLatin1(key);
}

} // namespace kelvane::library
