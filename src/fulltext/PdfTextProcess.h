// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fulltext/ExtractionLimits.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace kelvane::platform {
class HelperProcess;
}

namespace kelvane::fulltext {

struct PdfText {
    QStringList pages;  // the text of each page, in order (when no page sink took them)
    int pageCount = 0;  // pages received
    int cutAfter = 0;   // when text was left out (page or text cap): the last page (from 1) kept; else 0
    QString error;      // French reason when the file could not be read
    // With an error: the extractor read the file and found it unreadable
    // (damaged, protected, too big). Without: the reading itself failed (the
    // child crashed, was killed, ran out of time, could not start), which
    // says nothing of the file, to be tried again.
    bool damaged = false;
    bool stopped = false; // given up because the stop flag was raised: says nothing of the file
    bool ok() const { return error.isEmpty() && !stopped; }
};

// Takes each page's text as it arrives, so that a file's text is never held
// whole; false stops the reading (the caller could not keep the page).
using PageSink = std::function<bool(int pageIndex, const QString &text)>;

// Path of the extractor executable (see helperExecutablePath()).
QString pdfTextExecutablePath();

// One kelvane-pdftext child, kept for file after file and started again
// after a file that crashed it or ran out of time. Each file has the time
// limit of its own, from the moment it is handed over to its last page (the
// child's start counts in the first one's). Not thread-safe: one per thread.
class PdfTextProcess {
public:
    // program: the extractor (tests put stand-ins in its place).
    explicit PdfTextProcess(const ExtractionLimits &limits = {}, const QString &program = pdfTextExecutablePath());
    ~PdfTextProcess();
    PdfTextProcess(const PdfTextProcess &) = delete;
    PdfTextProcess &operator=(const PdfTextProcess &) = delete;

    // Raising *stop ends the wait for the child within a second: closing the
    // window never waits for a slow file to finish. With a sink the pages go
    // there instead of into pages; a sink that refuses a page makes an error.
    PdfText extract(const QByteArray &pdf, const std::atomic_bool *stop = nullptr, const PageSink &sink = {});

private:
    bool ensureStarted(QString *error);

    ExtractionLimits m_limits;
    QString m_program;
    std::unique_ptr<platform::HelperProcess> m_child;
};

} // namespace kelvane::fulltext
