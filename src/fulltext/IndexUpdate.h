// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fulltext/ExtractionLimits.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace kelvane::fulltext {

// What one update of the text index did.
struct IndexSummary {
    int files = 0;          // PDFs that documents link to and that exist
    int read = 0;           // of those, read during this update
    int removed = 0;        // files that left the index
    int damaged = 0;        // files found unreadable (now or earlier, unchanged since)
    int withoutText = 0;    // files read that hold no text (scans, drawings)
    QStringList damagedFiles; // "doc/x.pdf : reason" for the files read now
    // Files whose reading failed this time for a reason that is not theirs
    // (a child killed or out of time, a file not opened): not recorded,
    // read again at the next update.
    int notRead = 0;
    QStringList notReadFiles; // "doc/x.pdf : reason"
    // "doc/x.pdf : indexé jusqu'à la page 2 000", for every file of the
    // index whose text was cut by the page or text cap.
    QStringList cutFiles;
    bool stopped = false;   // the stop flag ended the update early
    bool rebuilt = false;   // the index was damaged and was built again
    // Another session was updating the index all the time this one waited:
    // the index is searched as it is (an error when it is behind the files).
    bool busy = false;
    bool readOnly = false;  // the cache cannot be written: the index is searched as it is
    QString error;          // French text when the index could not be brought up to date
};

struct IndexOptions {
    ExtractionLimits limits;
    int processes = 2;      // extractors running at once
    int lockWaitMs = 5000;  // the longest wait for another session's update
    bool retryDamaged = false; // read again the files recorded as damaged
    QString extractor;      // the extractor program; empty: kelvane-pdftext (tests put stand-ins here)
};

// The state of the index after an update, in one line for the user
// (empty when there is nothing to say): the error, another session's
// update, or the files left out or cut.
QString summaryText(const IndexSummary &summary);

// Brings the index at indexPath up to date with the PDFs that links name
// under referenceFolder: a new or changed file (size or date) is read, an
// unchanged one is not, one no link names any more or that disappeared
// leaves the index. Reads in several child processes at once; stops between
// files once *stop is true (what was read stays). progress(done, total)
// counts files, unchanged ones included, and may be called from any thread.
// One session updates an index at a time (IndexLock.h); another waits
// options.lockWaitMs at most and leaves the index as it is (busy). A
// damaged index is built again from nothing, once.
IndexSummary updateIndex(const QString &referenceFolder, const QStringList &links, const QString &indexPath,
                         const IndexOptions &options = {}, const std::atomic_bool *stop = nullptr,
                         const std::function<void(int done, int total)> &progress = {});

} // namespace kelvane::fulltext

Q_DECLARE_METATYPE(kelvane::fulltext::IndexSummary)
