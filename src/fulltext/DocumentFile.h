// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kelvane::fulltext {

// The file of a document link, relative to the reference folder: "doc/" +
// link + ".pdf", backslashes read as folder separators. Empty when the link
// is empty, absolute, or would leave the folder doc ("..").
QString documentFileOf(const QString &link);

// A linked file found in doc, with what tells whether it changed.
struct LinkedFile {
    QString path; // relative to the reference folder, as documentFileOf() gives it
    qint64 size = 0;
    qint64 modified = 0; // milliseconds since the epoch
};

// The files that links name and that exist as regular files inside the
// reference folder's doc, each once: a link that reaches out of doc through
// a symbolic link, or names a folder or a device, is left out. Links far
// outnumber the files in a real folder: doc is listed once and each link
// looked up in the listing; only the files found are examined one by one.
QList<LinkedFile> existingDocumentFiles(const QString &referenceFolder, const QStringList &links);

} // namespace kelvane::fulltext
