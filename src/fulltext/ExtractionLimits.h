// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace kelvane::fulltext {

// Caps on reading one PDF. A file larger than maxFileBytes is counted as
// damaged; one that runs out of time is not read this time; text past
// maxPages or maxTextBytes is left out, the file keeping the pages before.
struct ExtractionLimits {
    int timeoutMs = 30000;                                    // per file
    qint64 memoryBytes = qint64(1) * 1024 * 1024 * 1024;     // address space of the extractor
    int maxPages = 2000;
    qint64 maxPageBytes = 1024 * 1024;                        // text kept of one page
    qint64 maxTextBytes = qint64(16) * 1024 * 1024;           // text kept of one file, all pages
    qint64 maxFileBytes = qint64(256) * 1024 * 1024;
};

} // namespace kelvane::fulltext
