#include "fulltext/PdfTextProcess.h"

#include "fulltext/pdftext/PdfTextProtocol.h"
#include "platform/HelperExecutable.h"

#include <QDeadlineTimer>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace kelvane::fulltext {

namespace {

// Blocking reads from the child, all bound to one deadline.
class Reader {
public:
    Reader(QProcess &process, const QDeadlineTimer &deadline, const std::atomic_bool *stop)
        : m_process(process), m_deadline(deadline), m_stop(stop)
    {
    }

    bool timedOut() const { return m_timedOut; }
    bool stopped() const { return m_stopped; }

    // One line of at most maxLength bytes, without its newline.
    bool line(QByteArray *out, qsizetype maxLength)
    {
        while (!m_process.canReadLine()) {
            if (m_process.bytesAvailable() > maxLength || !waitForMore())
                return false;
        }
        *out = m_process.readLine(maxLength + 2);
        if (!out->endsWith('\n'))
            return false;
        out->chop(1);
        return true;
    }

    bool bytes(QByteArray *out, qint64 size)
    {
        out->resize(size);
        qint64 received = 0;
        while (received < size) {
            if (m_process.bytesAvailable() == 0 && !waitForMore())
                return false;
            const qint64 got = m_process.read(out->data() + received, size - received);
            if (got < 0)
                return false;
            received += got;
        }
        return true;
    }

private:
    bool waitForMore()
    {
        if (m_deadline.hasExpired()) {
            m_timedOut = true;
            return false;
        }
        if (m_stop && m_stop->load()) {
            m_stopped = true;
            return false;
        }
        if (m_process.state() == QProcess::NotRunning)
            return false;
        m_process.waitForReadyRead(int(qMin<qint64>(m_deadline.remainingTime(), 1000)));
        return true;
    }

    QProcess &m_process;
    QDeadlineTimer m_deadline;
    const std::atomic_bool *m_stop;
    bool m_timedOut = false;
    bool m_stopped = false;
};

QString damaged(const QString &detail)
{
    return u"fichier PDF endommagé ou illisible (%1)"_s.arg(detail);
}

} // namespace

QString pdfTextExecutablePath()
{
    return helperExecutablePath(u"kelvane-pdftext"_s);
}

PdfTextProcess::PdfTextProcess(const ExtractionLimits &limits) : m_limits(limits) {}

PdfTextProcess::~PdfTextProcess()
{
    discard();
}

void PdfTextProcess::discard()
{
    if (!m_process)
        return;
    m_process->kill();
    m_process->waitForFinished(5000);
    m_process.reset();
}

bool PdfTextProcess::ensureStarted(QString *error)
{
    if (m_process && m_process->state() == QProcess::Running)
        return true;
    discard();
    namespace p = pdftext;
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(pdfTextExecutablePath());
    m_process->setArguments({
        QLatin1StringView(p::kMaxMemoryOption) + QString::number(m_limits.memoryBytes),
        QLatin1StringView(p::kMaxSecondsOption) + QString::number(m_limits.timeoutMs / 1000 + 2),
        QLatin1StringView(p::kMaxPagesOption) + QString::number(m_limits.maxPages),
        QLatin1StringView(p::kMaxPageBytesOption) + QString::number(m_limits.maxPageBytes),
        QLatin1StringView(p::kMaxFileBytesOption) + QString::number(m_limits.maxFileBytes),
    });
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->start(QIODevice::ReadWrite);
    if (!m_process->waitForStarted(10000)) {
        *error = u"le programme d'extraction « %1 » n'a pas pu être lancé (%2)"_s.arg(pdfTextExecutablePath(),
                                                                                   m_process->errorString());
        m_process.reset();
        return false;
    }
    return true;
}

PdfText PdfTextProcess::extract(const QByteArray &pdf, const std::atomic_bool *stop)
{
    PdfText result;
    if (pdf.size() > m_limits.maxFileBytes) {
        result.error = u"fichier PDF trop gros (%1 Mo)"_s.arg(pdf.size() / (1024 * 1024));
        return result;
    }
    if (!ensureStarted(&result.error))
        return result;

    const QDeadlineTimer deadline(m_limits.timeoutMs);
    m_process->write(QByteArray::number(pdf.size()) + '\n');
    m_process->write(pdf);
    while (m_process->bytesToWrite() > 0 && !deadline.hasExpired() && m_process->state() == QProcess::Running
           && !(stop && stop->load()))
        m_process->waitForBytesWritten(int(qMin<qint64>(deadline.remainingTime(), 1000)));

    Reader reader(*m_process, deadline, stop);
    const QByteArray magic = QByteArray(pdftext::kMagic) + ' ';
    QByteArray header;
    auto fail = [&](const QString &detail) {
        discard(); // whatever it was doing, the next file gets a fresh child
        result.pages.clear();
        result.stopped = reader.stopped();
        result.error = result.stopped ? QString()
            : reader.timedOut()
            ? u"lecture du fichier PDF trop longue (plus de %1 s)"_s.arg(m_limits.timeoutMs / 1000)
            : damaged(detail);
        return result;
    };
    if (!reader.line(&header, 4096) || !header.startsWith(magic))
        return fail(u"l'extraction s'est arrêtée brutalement"_s);
    const QList<QByteArray> words = header.mid(magic.size()).split(' ');
    if (words.value(0) == pdftext::kErr) {
        const QByteArray code = words.value(1);
        const QString detail = QString::fromUtf8(header.mid(magic.size() + 4 + code.size() + 1));
        if (code == pdftext::kInternal)
            result.error = u"extraction impossible (%1)"_s.arg(detail);
        else
            result.error = code == pdftext::kLocked ? u"document protégé par un mot de passe"_s : damaged(detail);
        return result;
    }
    bool ok = false;
    const int pages = words.size() == 2 && words.at(0) == pdftext::kPages ? words.at(1).toInt(&ok) : -1;
    if (!ok || pages < 0 || pages > m_limits.maxPages)
        return fail(u"réponse inattendue de l'extraction"_s);
    result.pages.reserve(pages);
    for (int i = 0; i < pages; ++i) {
        QByteArray line, text;
        const qint64 size = reader.line(&line, 32) ? line.toLongLong(&ok) : -1;
        if (!ok || size < 0 || size > m_limits.maxPageBytes || !reader.bytes(&text, size))
            return fail(u"réponse incomplète de l'extraction"_s);
        result.pages.append(QString::fromUtf8(text));
    }
    return result;
}

} // namespace kelvane::fulltext
