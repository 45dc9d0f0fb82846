// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/ChangeHistory.h"

#include "library/SnapshotFormat.h"
#include "library/StoredFile.h"

using namespace Qt::StringLiterals;

namespace kelvane::library {
namespace {

enum class Read { Absent, Damaged, Ok };

Read readSnapshot(const QString &path, DocumentStates *documents, QByteArray *bytes, QStringList *notices)
{
    StoredRead stored = readStoredFile(path, kMaxSnapshotBytes);
    if (stored.absent)
        return Read::Absent;
    QString why = stored.error;
    if (why.isEmpty() && decodeSnapshot(stored.bytes, documents, &why)) {
        if (bytes)
            *bytes = std::move(stored.bytes);
        return Read::Ok;
    }
    *notices << setAside(path, why);
    return Read::Damaged;
}

void write(const QString &path, const QByteArray &bytes, QStringList *notices)
{
    if (const QString error = writeStoredFile(path, bytes); !error.isEmpty())
        *notices << error;
}

} // namespace

QString currentSnapshotPath(const QString &store)
{
    return store + u"/documents.current"_s;
}

QString previousSnapshotPath(const QString &store)
{
    return store + u"/documents.previous"_s;
}

ChangeReport recordOpening(const QString &store, const DocumentStates &current)
{
    ChangeReport report;
    DocumentStates last;
    QByteArray lastBytes;
    if (readSnapshot(currentSnapshotPath(store), &last, &lastBytes, &report.notices) != Read::Ok) {
        // Nothing trustworthy to compare with: this opening is the first.
        report.firstOpening = true;
        write(currentSnapshotPath(store), encodeSnapshot(current), &report.notices);
        return report;
    }
    if (last != current) {
        // The previous file first: a failure in between leaves the older
        // pair, never a previous equal to the current.
        write(previousSnapshotPath(store), lastBytes, &report.notices);
        write(currentSnapshotPath(store), encodeSnapshot(current), &report.notices);
        report.fresh = true;
        report.changes = compareSnapshots(last, current);
        return report;
    }
    DocumentStates previous;
    if (readSnapshot(previousSnapshotPath(store), &previous, nullptr, &report.notices) == Read::Ok)
        report.changes = compareSnapshots(previous, current);
    return report;
}

} // namespace kelvane::library
