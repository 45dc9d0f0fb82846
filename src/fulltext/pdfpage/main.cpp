// SPDX-License-Identifier: GPL-3.0-or-later
// kelvane-pdfpage: draws one page of a PDF with words marked (see
// PdfPageProtocol.h). PDFs come from anywhere and poppler is not safe on
// every damaged file, so a page is drawn only here, in a process of its
// own under memory and time limits, reading the descriptor it is handed and
// stdin and writing stdout only, in a sandbox where it can read the
// libraries and the fonts and nothing else (ReadingSandbox.h).

#include "fulltext/pdfpage/DrawingPaths.h"
#include "fulltext/pdfpage/PdfPageProtocol.h"
#include "platform/child/ChildLimits.h"
#include "platform/child/ChildOptions.h"
#include "platform/child/ReadingSandbox.h"
#ifdef KELVANE_PROBE_ACTION
#include "platform/child/ProbeAction.h"
#endif

#include <poppler-qt6.h>

#include <QBuffer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace kelvane::pdfpage;

namespace {

struct Options {
    std::int64_t maxMemory = kMaxMemoryBytes;
    unsigned maxSeconds = kMaxSeconds;
    int fd = -1;
    std::string probe; // test builds only (ProbeAction.h)
};

struct Mark {
    int page = 0; // from 1
    QRectF box;   // points on the page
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
    parser.addInteger(kFdOption, &options->fd, 3, INT_MAX);
#ifdef KELVANE_PROBE_ACTION
    parser.addText(kelvane::platform::kProbeOption, &options->probe);
#endif
    if (!parser.parse(argc, argv, error))
        return false;
    if (options->fd < 0 && options->probe.empty())
        *error = "option --fd= manquante";
    return options->fd >= 0 || !options->probe.empty();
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

// The whole file behind fd, read from its start whatever its offset; an
// empty array with *reason set when it is not a regular file of at most
// kMaxFileBytes or cannot be read through.
QByteArray readDocument(int fd, QString *reason)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        *reason = QStringLiteral("fichier illisible");
        return {};
    }
    if (st.st_size > kMaxFileBytes) {
        *reason = QStringLiteral("fichier trop volumineux pour l’aperçu");
        return {};
    }
    QByteArray pdf(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < pdf.size()) {
        const ssize_t got = ::pread(fd, pdf.data() + done, std::size_t(pdf.size() - done), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) { // shrunk under us, or a read error
            *reason = QStringLiteral("fichier illisible");
            return {};
        }
        done += got;
    }
    return pdf;
}

// Every place of page (from 1) that holds one of words, accents and case
// ignored, top to bottom then left to right, added to marks up to kMaxMarks.
void findMarks(Poppler::Page &page, int number, const QStringList &words, QList<Mark> &marks)
{
    QList<QRectF> boxes;
    const auto flags = Poppler::Page::IgnoreCase | Poppler::Page::IgnoreDiacritics;
    for (const QString &word : words)
        for (const QRectF &box : page.search(word, flags))
            if (!boxes.contains(box))
                boxes << box;
    std::sort(boxes.begin(), boxes.end(), [](const QRectF &a, const QRectF &b) {
        // Words of one line differ a little in height: a line is a band.
        if (qAbs(a.top() - b.top()) > qMin(a.height(), b.height()) / 2)
            return a.top() < b.top();
        return a.left() < b.left();
    });
    for (const QRectF &box : std::as_const(boxes)) {
        if (marks.size() >= kMaxMarks)
            return;
        marks.append({number, box});
    }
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

    long long page = 0, width = 0, everyPage = 0, wordCount = 0;
    if (!readNumber(page) || !readNumber(width) || !readNumber(everyPage) || everyPage < 0 || everyPage > 1
        || !readNumber(wordCount) || wordCount < 0 || wordCount > kMaxWords)
        return 2;
    QStringList words;
    for (long long i = 0; i < wordCount; ++i) {
        QString word;
        if (!readLine(word))
            return 2;
        words << word;
    }
    QString unreadable;
    const QByteArray pdf = readDocument(options.fd, &unreadable);
    if (pdf.isEmpty())
        return fail(unreadable);

    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
    if (!document)
        return fail(QStringLiteral("structure PDF illisible"));
    if (document->isLocked())
        return fail(QStringLiteral("document protégé par un mot de passe"));
    const int pages = document->numPages();
    if (pages <= 0 || pages > kMaxPages || page < 0 || page > pages)
        return fail(QStringLiteral("pas de page %1 lisible").arg(page));

    QList<Mark> marks;
    if (everyPage != 0 || page == 0) {
        QElapsedTimer searching;
        searching.start();
        for (int i = 0; i < pages && !words.isEmpty(); ++i) {
            if (marks.size() >= kMaxMarks || searching.hasExpired(kMaxSearchMs))
                break;
            if (const std::unique_ptr<Poppler::Page> searched = document->page(i))
                findMarks(*searched, i + 1, words, marks);
        }
        if (page == 0)
            page = marks.isEmpty() ? 1 : marks.constFirst().page;
    }
    const std::unique_ptr<Poppler::Page> shown = document->page(int(page - 1));
    const QSizeF points = shown ? shown->pageSizeF() : QSizeF();
    if (!shown || points.width() <= 0 || points.height() <= 0 || points.width() > kMaxPagePoints
        || points.height() > kMaxPagePoints)
        return fail(QStringLiteral("page %1 illisible").arg(page));
    if (everyPage == 0)
        findMarks(*shown, int(page), words, marks);

    const double scale = qMin(double(qBound(16LL, width, 10000LL)) / points.width(),
                              kMaxImageSide / qMax(points.width(), points.height()));
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    QImage image = shown->renderToImage(72.0 * scale, 72.0 * scale);
    if (image.isNull())
        return fail(QStringLiteral("page %1 illisible").arg(page));

    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.scale(scale, scale);
    for (const Mark &mark : std::as_const(marks))
        if (mark.page == page)
            painter.fillRect(mark.box, QColor(255, 220, 0, 110));
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return fail(QStringLiteral("page %1 illisible").arg(page));

    QByteArray answer = QByteArray(kMagic) + ' ' + kOk + ' ' + QByteArray::number(pages) + ' '
                        + QByteArray::number(page) + ' ' + QByteArray::number(points.width()) + ' '
                        + QByteArray::number(points.height()) + ' ' + QByteArray::number(marks.size()) + '\n';
    for (const Mark &mark : std::as_const(marks))
        answer += QByteArray::number(mark.page) + ' ' + QByteArray::number(mark.box.left()) + ' '
                  + QByteArray::number(mark.box.top()) + ' ' + QByteArray::number(mark.box.width()) + ' '
                  + QByteArray::number(mark.box.height()) + '\n';
    answer += QByteArray::number(png.size()) + '\n';
    writeAll(answer);
    writeAll(png);
    std::fflush(stdout);
    return 0;
}
