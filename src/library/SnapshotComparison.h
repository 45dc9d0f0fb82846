// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/DocumentState.h"

#include <QList>
#include <QString>

namespace kelvane::library {

enum class ChangeKind { Added, Withdrawn, Revised, NewPdf };

// The word the change list and kelvane-query write for a change.
QString changeLabel(ChangeKind kind);

struct DocumentChange {
    DocumentState document; // as it is now; as it was for a withdrawn one
    ChangeKind kind = ChangeKind::Added;
};

using DocumentChanges = QList<DocumentChange>;

// How one reference differs from an earlier one, documents matched by
// CodeDoc: new ones, revised ones (edition year or version date changed),
// ones whose PDF changed alone, in the order of the newer reference; then
// the withdrawn ones in the order of the older. A title or reference that
// changed alone is no change worth telling.
DocumentChanges compareSnapshots(const DocumentStates &before, const DocumentStates &after);

struct ChangeCounts {
    int added = 0;
    int withdrawn = 0;
    int revised = 0;
    int newPdf = 0;
};
ChangeCounts countChanges(const DocumentChanges &changes);

// "12 nouveaux, 3 retirés, 5 révisés" (and "2 nouveaux PDF"), the parts
// that are zero left out.
QString changeSummary(const ChangeCounts &counts);

} // namespace kelvane::library
