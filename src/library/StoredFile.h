// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace kelvane::library {

// The largest file of the library read back: a list of searches or of
// documents is a few kilobytes; a snapshot of 100,000 documents about 20 MB.
constexpr qint64 kMaxListBytes = qint64(2) << 20;
constexpr qint64 kMaxSnapshotBytes = qint64(48) << 20;

// What reading one of our files gave. A missing file is no failure (absent);
// an unreadable, oversized or foreign one is, and error says so in French.
struct StoredRead {
    bool absent = false;
    QByteArray bytes;
    QString error;
};

// Reads at most maxBytes; a larger file is refused unread.
StoredRead readStoredFile(const QString &path, qint64 maxBytes);

// One of our JSON lists: its root object once the file is read, parses and
// names format and version; otherwise absent or error as above (foreign: the
// French words for a file of another kind).
struct StoredJson {
    bool absent = false;
    QJsonObject root;
    QString error;
};
StoredJson readStoredJson(const QString &path, const QString &format, int version, const QString &foreign);

// Moves a damaged file out of the way (".endommagé-<date and time>" added
// to its name) so that it is neither read again nor lost; returns the
// notice to show: what was set aside, why, and that the list starts empty.
QString setAside(const QString &path, const QString &why);

// Writes the whole file or nothing (QSaveFile), making its folder first.
// Returns the French error, empty on success.
QString writeStoredFile(const QString &path, const QByteArray &bytes);

} // namespace kelvane::library
