// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace kelvane::fulltext {

// Caps on reading one PDF; a file that needs more is counted as damaged.
struct ExtractionLimits {
    int timeoutMs = 30000;                                    // per file
    qint64 memoryBytes = qint64(1) * 1024 * 1024 * 1024;     // address space of the extractor
    int maxPages = 2000;
    qint64 maxPageBytes = 1024 * 1024;                        // text kept of one page
    qint64 maxFileBytes = qint64(256) * 1024 * 1024;
};

} // namespace kelvane::fulltext
