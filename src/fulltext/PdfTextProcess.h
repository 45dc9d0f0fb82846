#pragma once

#include "fulltext/ExtractionLimits.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QProcess;

namespace kelvane::fulltext {

struct PdfText {
    QStringList pages;  // the text of each page, in order
    QString error;      // French reason when the file could not be read
    bool stopped = false; // given up because the stop flag was raised: says nothing of the file
    bool ok() const { return error.isEmpty() && !stopped; }
};

// One kelvane-pdftext child, kept for file after file and started again
// after a file that crashed it or ran out of time. Not thread-safe: one per
// thread.
class PdfTextProcess {
public:
    explicit PdfTextProcess(const ExtractionLimits &limits = {});
    ~PdfTextProcess();
    PdfTextProcess(const PdfTextProcess &) = delete;
    PdfTextProcess &operator=(const PdfTextProcess &) = delete;

    // Raising *stop ends the wait for the child within a second: closing the
    // window never waits for a slow file to finish.
    PdfText extract(const QByteArray &pdf, const std::atomic_bool *stop = nullptr);

private:
    bool ensureStarted(QString *error);
    void discard();

    ExtractionLimits m_limits;
    std::unique_ptr<QProcess> m_process;
};

// Path of the extractor executable (see helperExecutablePath()).
QString pdfTextExecutablePath();

} // namespace kelvane::fulltext
