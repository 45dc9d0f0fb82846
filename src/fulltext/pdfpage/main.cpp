// kelvane-pdfpage: draws one page of a PDF with words marked (see
// PdfPageProtocol.h). PDFs come from anywhere and poppler is not safe on
// every damaged file, so a page is drawn only here, in a process of its
// own under memory and time limits, reading stdin and writing stdout only,
// in a sandbox where it can read the libraries and the fonts and nothing
// else (ReadingSandbox.h).

#include "fulltext/pdfpage/DrawingPaths.h"
#include "fulltext/pdfpage/PdfPageProtocol.h"
#include "platform/child/ChildInput.h"
#include "platform/child/ChildLimits.h"
#include "platform/child/ChildOptions.h"
#include "platform/child/ReadingSandbox.h"
#ifdef KELVANE_PROBE_ACTION
#include "platform/child/ProbeAction.h"
#endif

#include <poppler-qt6.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace kelvane::pdfpage;

namespace {

struct Options {
    std::int64_t maxMemory = kMaxMemoryBytes;
    unsigned maxSeconds = kMaxSeconds;
    std::string probe; // test builds only (ProbeAction.h)
};

// False, with the reason, for a command line not fully understood: a limit
// misread would let poppler run without one.
bool parseOptions(int argc, char **argv, Options *options, std::string *error)
{
    kelvane::platform::ChildOptions parser;
    // Less than a few megabytes could not even hold poppler and Qt.
    parser.addInteger(kMaxMemoryOption, &options->maxMemory, std::int64_t(16) << 20, INT64_MAX);
    // A week: beyond any page, and within what alarm() takes.
    parser.addInteger(kMaxSecondsOption, &options->maxSeconds, 1u, 7u * 24 * 3600);
#ifdef KELVANE_PROBE_ACTION
    parser.addText(kelvane::platform::kProbeOption, &options->probe);
#endif
    return parser.parse(argc, argv, error);
}

bool readNumber(long long &value)
{
    char line[32];
    if (!std::fgets(line, sizeof line, stdin))
        return false;
    char *end = nullptr;
    value = std::strtoll(line, &end, 10);
    return end != line && *end == '\n';
}

bool readLine(QString &text)
{
    char line[kMaxWordBytes + 2];
    if (!std::fgets(line, sizeof line, stdin))
        return false;
    QByteArray bytes(line);
    if (!bytes.endsWith('\n'))
        return false;
    bytes.chop(1);
    text = QString::fromUtf8(bytes);
    return true;
}

void writeAll(const QByteArray &bytes)
{
    if (!bytes.isEmpty() && std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout)
                                != std::size_t(bytes.size()))
        std::_Exit(3);
}

int fail(const QString &reason)
{
    writeAll(QByteArray(kMagic) + ' ' + kErr + ' ' + reason.toUtf8().replace('\n', ' ') + '\n');
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (std::string error; !parseOptions(argc, argv, &options, &error)) {
        fail(QString::fromStdString(error));
        return 2;
    }
    // Before the limits, which empty the environment that may name a home.
    const std::vector<std::string> readable = kelvane::pdfpage::drawingReadablePaths();
    kelvane::platform::applyChildLimits({options.maxMemory, options.maxSeconds});
    // Before any thread starts: the sandbox binds only the threads started
    // after it. Files are still opened for reading (a PDF may name fonts
    // it does not embed) and threads started (Qt converts large images in
    // several), but below a few folders and nothing else.
    if (std::string error; !kelvane::platform::enterReadingSandbox(readable, {1, 2}, &error)) {
        fail(QString::fromStdString(error));
        return 1;
    }
#ifdef KELVANE_PROBE_ACTION
    if (!options.probe.empty())
        return fail(QString::fromStdString(kelvane::platform::probeAction(options.probe)));
#endif
    Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, QVariant());

    long long page = 0, width = 0, wordCount = 0, size = 0;
    if (!readNumber(page) || !readNumber(width) || !readNumber(wordCount) || wordCount < 0 || wordCount > kMaxWords)
        return 2;
    QStringList words;
    for (long long i = 0; i < wordCount; ++i) {
        QString word;
        if (!readLine(word))
            return 2;
        words << word;
    }
    if (!readNumber(size) || size < 0)
        return 2;
    if (size > kMaxFileBytes)
        return fail(QStringLiteral("fichier trop volumineux pour l’aperçu"));
    QByteArray pdf(qsizetype(size), Qt::Uninitialized);
    if (!kelvane::platform::readExactly(pdf.data(), std::size_t(size)))
        return 2;

    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
    if (!document)
        return fail(QStringLiteral("structure PDF illisible"));
    if (document->isLocked())
        return fail(QStringLiteral("document protégé par un mot de passe"));
    const int pages = document->numPages();
    if (pages <= 0 || pages > kMaxPages || page < 1 || page > pages)
        return fail(QStringLiteral("pas de page %1 lisible").arg(page));
    const std::unique_ptr<Poppler::Page> shown = document->page(int(page - 1));
    const QSizeF points = shown ? shown->pageSizeF() : QSizeF();
    if (!shown || points.width() <= 0 || points.height() <= 0 || points.width() > kMaxPagePoints
        || points.height() > kMaxPagePoints)
        return fail(QStringLiteral("page %1 illisible").arg(page));

    const double scale = qMin(double(qBound(16LL, width, 10000LL)) / points.width(),
                              kMaxImageSide / qMax(points.width(), points.height()));
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    QImage image = shown->renderToImage(72.0 * scale, 72.0 * scale);
    if (image.isNull())
        return fail(QStringLiteral("page %1 illisible").arg(page));

    QList<QRectF> marks;
    const auto flags = Poppler::Page::IgnoreCase | Poppler::Page::IgnoreDiacritics;
    for (const QString &word : std::as_const(words))
        for (const QRectF &box : shown->search(word, flags))
            if (!marks.contains(box))
                marks << box;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.scale(scale, scale);
    for (const QRectF &box : std::as_const(marks))
        painter.fillRect(box, QColor(255, 220, 0, 110));
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return fail(QStringLiteral("page %1 illisible").arg(page));

    QByteArray answer = QByteArray(kMagic) + ' ' + kOk + ' ' + QByteArray::number(pages) + ' '
                        + QByteArray::number(marks.size()) + '\n';
    for (const QRectF &box : std::as_const(marks))
        answer += QByteArray::number(box.left()) + ' ' + QByteArray::number(box.top()) + ' '
                  + QByteArray::number(box.width()) + ' ' + QByteArray::number(box.height()) + '\n';
    answer += QByteArray::number(png.size()) + '\n';
    writeAll(answer);
    writeAll(png);
    std::fflush(stdout);
    return 0;
}
