// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/PdfTextProcess.h"

#include "fulltext/pdftext/PdfTextProtocol.h"
#include "platform/HelperExecutable.h"
#include "platform/HelperProcess.h"

using namespace Qt::StringLiterals;

namespace kelvane::fulltext {

namespace {

using Failure = platform::HelperProcess::Failure;

QString damaged(const QString &detail)
{
    return u"fichier PDF endommagé ou illisible (%1)"_s.arg(detail);
}

} // namespace

QString pdfTextExecutablePath()
{
    return helperExecutablePath(u"kelvane-pdftext"_s);
}

PdfTextProcess::PdfTextProcess(const ExtractionLimits &limits, const QString &program)
    : m_limits(limits), m_program(program)
{
}

PdfTextProcess::~PdfTextProcess() = default;

bool PdfTextProcess::ensureStarted(QString *error)
{
    if (m_child && m_child->isRunning()) {
        m_child->restartDeadline(m_limits.timeoutMs);
        return true;
    }
    namespace p = pdftext;
    m_child = std::make_unique<platform::HelperProcess>(
        m_program,
        QStringList{
            QLatin1StringView(p::kMaxMemoryOption) + QString::number(m_limits.memoryBytes),
            QLatin1StringView(p::kMaxSecondsOption) + QString::number(m_limits.timeoutMs / 1000 + 2),
            QLatin1StringView(p::kMaxPagesOption) + QString::number(m_limits.maxPages),
            QLatin1StringView(p::kMaxPageBytesOption) + QString::number(m_limits.maxPageBytes),
            QLatin1StringView(p::kMaxFileBytesOption) + QString::number(m_limits.maxFileBytes),
        });
    if (m_child->start(m_limits.timeoutMs) || m_child->failure() != Failure::NotStarted)
        return true; // a start that ran out of time is the first file's failure
    *error = u"le programme d'extraction « %1 » n'a pas pu être lancé (%2)"_s.arg(m_program, m_child->errorString());
    m_child.reset();
    return false;
}

PdfText PdfTextProcess::extract(const QByteArray &pdf, const std::atomic_bool *stop, const PageSink &sink)
{
    PdfText result;
    if (pdf.size() > m_limits.maxFileBytes) {
        result.error = u"fichier PDF trop gros (%1 Mo)"_s.arg(pdf.size() / (1024 * 1024));
        result.damaged = true;
        return result;
    }
    if (!ensureStarted(&result.error))
        return result;
    platform::HelperProcess &child = *m_child;
    child.setStopFlag(stop);

    auto fail = [&](const QString &detail) {
        const Failure failure = child.failure();
        m_child.reset(); // whatever it was doing, the next file gets a fresh child
        result.pages.clear();
        result.stopped = failure == Failure::Stopped;
        result.error = result.stopped ? QString()
            : failure == Failure::TimedOut
            ? u"lecture du fichier PDF trop longue (plus de %1 s)"_s.arg(m_limits.timeoutMs / 1000)
            : u"lecture du fichier PDF interrompue (%1)"_s.arg(detail);
        return result;
    };
    if (!child.write(QByteArray::number(pdf.size()) + '\n') || !child.write(pdf))
        return fail(u"l'extraction s'est arrêtée brutalement"_s);

    const QByteArray magic = QByteArray(pdftext::kMagic) + ' ';
    QByteArray header;
    if (!child.readLine(&header, 4096) || !header.startsWith(magic))
        return fail(u"l'extraction s'est arrêtée brutalement"_s);
    const QList<QByteArray> words = header.mid(magic.size()).split(' ');
    if (words.value(0) == pdftext::kErr) {
        const QByteArray code = words.value(1);
        const QString detail = QString::fromUtf8(header.mid(magic.size() + 4 + code.size() + 1)).left(200);
        // Only what the extractor found in the file is the file's fault.
        result.damaged = code == pdftext::kDamaged || code == pdftext::kLocked || code == pdftext::kTooBig;
        if (!result.damaged)
            result.error = u"extraction impossible (%1)"_s.arg(detail);
        else
            result.error = code == pdftext::kLocked ? u"document protégé par un mot de passe"_s : damaged(detail);
        return result;
    }
    bool ok = false;
    const bool counted = (words.size() == 2 || words.size() == 3) && words.at(0) == pdftext::kPages;
    const int pages = counted ? words.at(1).toInt(&ok) : -1;
    if (!ok || pages < 0 || pages > m_limits.maxPages)
        return fail(u"réponse inattendue de l'extraction"_s);
    // The document's own page count, when the extractor sent fewer pages.
    const int documentPages = words.size() == 3 ? words.at(2).toInt(&ok) : pages;
    if (!ok || documentPages < pages)
        return fail(u"réponse inattendue de l'extraction"_s);
    if (!sink)
        result.pages.reserve(pages);
    qint64 textBytes = 0;
    for (int i = 0; i < pages; ++i) {
        QByteArray line, text;
        const qint64 size = child.readLine(&line, 32) ? line.toLongLong(&ok) : -1;
        if (!ok || size < 0 || size > m_limits.maxPageBytes)
            return fail(u"réponse incomplète de l'extraction"_s);
        if (textBytes + size > m_limits.maxTextBytes) {
            // The rest is left out; the child, still sending, is not worth reading to its end.
            m_child.reset();
            result.cutAfter = i;
            return result;
        }
        textBytes += size;
        text.resize(size);
        if (!child.read(text.data(), size))
            return fail(u"réponse incomplète de l'extraction"_s);
        ++result.pageCount;
        if (!sink) {
            result.pages.append(QString::fromUtf8(text));
        } else if (!sink(i, QString::fromUtf8(text))) {
            m_child.reset();
            result.error = u"texte non enregistré dans l'index"_s;
            return result;
        }
    }
    if (documentPages > pages)
        result.cutAfter = pages;
    return result;
}

} // namespace kelvane::fulltext
