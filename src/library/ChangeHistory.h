// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/SnapshotComparison.h"

#include <QString>
#include <QStringList>

namespace kelvane::library {

// What the last openings of a reference tell.
struct ChangeReport {
    bool firstOpening = false; // nothing was recorded before: recorded now, nothing to tell
    bool fresh = false;        // the reference differs from the last one seen: this opening moved on
    DocumentChanges changes;   // between the last two different versions seen
    QStringList notices;       // damaged files set aside, failed writes (French)
};

// The snapshot files of a reference's store: the documents last seen and,
// once the reference has changed, those of the version before.
QString currentSnapshotPath(const QString &store);
QString previousSnapshotPath(const QString &store);

// Records an opening of the reference whose documents are current. The
// first one is recorded silently; one whose documents differ from the last
// recorded keeps that record as the previous one and records current; one
// that finds them unchanged records nothing. In every case the changes are
// those between the previous record and the last one, so that the list can
// be shown again until the reference changes once more. Damaged records are
// set aside and count as absent.
ChangeReport recordOpening(const QString &store, const DocumentStates &current);

} // namespace kelvane::library
