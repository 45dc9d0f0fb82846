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
    int damaged = 0;        // files that could not be read (now or earlier, unchanged since)
    int withoutText = 0;    // files read that hold no text (scans, drawings)
    QStringList damagedFiles; // "doc/x.pdf : reason" for the files read now
    bool stopped = false;   // the stop flag ended the update early
    QString error;          // French text when the index itself failed
};

struct IndexOptions {
    ExtractionLimits limits;
    int processes = 2;      // extractors running at once
};

// Brings the index at indexPath up to date with the PDFs that links name
// under referenceFolder: a new or changed file (size or date) is read, an
// unchanged one is not, one no link names any more or that disappeared
// leaves the index. Reads in several child processes at once; stops between
// files once *stop is true (what was read stays). progress(done, total)
// counts files, unchanged ones included, and may be called from any thread.
IndexSummary updateIndex(const QString &referenceFolder, const QStringList &links, const QString &indexPath,
                         const IndexOptions &options = {}, const std::atomic_bool *stop = nullptr,
                         const std::function<void(int done, int total)> &progress = {});

} // namespace kelvane::fulltext

Q_DECLARE_METATYPE(kelvane::fulltext::IndexSummary)
