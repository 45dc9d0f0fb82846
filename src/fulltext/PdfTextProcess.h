// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fulltext/ExtractionLimits.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace kelvane::platform {
class HelperProcess;
}

namespace kelvane::fulltext {

struct PdfText {
    QStringList pages;  // the text of each page, in order
    QString error;      // French reason when the file could not be read
    bool stopped = false; // given up because the stop flag was raised: says nothing of the file
    bool ok() const { return error.isEmpty() && !stopped; }
};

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
    // window never waits for a slow file to finish.
    PdfText extract(const QByteArray &pdf, const std::atomic_bool *stop = nullptr);

private:
    bool ensureStarted(QString *error);

    ExtractionLimits m_limits;
    QString m_program;
    std::unique_ptr<platform::HelperProcess> m_child;
};

} // namespace kelvane::fulltext
