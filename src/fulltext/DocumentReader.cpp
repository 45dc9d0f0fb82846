// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/DocumentReader.h"

#include "fulltext/pdfpage/PdfPageProtocol.h"
#include "platform/HelperExecutable.h"
#include "platform/HelperProcess.h"

#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace kelvane {

namespace p = pdfpage;

QString pdfPageExecutablePath()
{
    return helperExecutablePath(u"kelvane-pdfpage"_s);
}

DocumentReader::DocumentReader(QObject *parent) : QObject(parent), m_program(pdfPageExecutablePath()) {}

DocumentReader::~DocumentReader() = default; // a child still drawing is killed with its runner

void DocumentReader::setDrawer(const QString &program, int timeoutMs)
{
    m_program = program;
    m_timeoutMs = timeoutMs;
}

void DocumentReader::setViewportWidth(int pixels)
{
    pixels = qMax(100, pixels);
    // Within a few pixels the page drawn still fits: no child for that.
    if (qAbs(pixels - m_viewportWidth) <= 24)
        return;
    m_viewportWidth = pixels;
    if (m_page > 0 && m_pageCount > 0)
        show();
}

int DocumentReader::targetWidth() const
{
    return qBound(16, int(std::lround(m_viewportWidth * m_zoom)), p::kMaxImageSide);
}

void DocumentReader::open(const QString &path, const QStringList &words, int page)
{
    close();
    m_path = path;
    m_words = words.mid(0, p::kMaxWords);
    m_page = qMax(0, page);
    m_file = fulltext::PreviewFile::open(m_referenceFolder, path, p::kMaxFileBytes);
    if (!m_file.isOpen())
        return fail(m_file.error());
    Q_EMIT changed();
    draw(m_page, targetWidth(), true);
}

void DocumentReader::close()
{
    m_drawer.reset(); // kills and reaps a child still drawing
    m_file = {};
    m_path.clear();
    m_words.clear();
    m_page = 0;
    m_pageCount = 0;
    m_matches.clear();
    m_match = -1;
    m_message.clear();
    m_image = {};
    m_points = {};
    m_cache.clear();
    Q_EMIT changed();
}

int DocumentReader::firstMatchFrom(int page) const
{
    for (qsizetype i = 0; i < m_matches.size(); ++i)
        if (m_matches.at(i).page >= page)
            return int(i);
    return -1;
}

void DocumentReader::goToPage(int page)
{
    if (m_pageCount == 0 || page < 1 || page > m_pageCount || page == m_page)
        return;
    m_page = page;
    const int first = firstMatchFrom(page);
    m_match = first >= 0 && m_matches.at(first).page == page ? first : -1;
    Q_EMIT changed();
    show();
}

void DocumentReader::nextMatch()
{
    if (m_matches.isEmpty() || m_pageCount == 0)
        return;
    if (m_match >= 0 && m_matches.at(m_match).page == m_page)
        m_match = int((m_match + 1) % m_matches.size());
    else
        m_match = qMax(0, firstMatchFrom(m_page + 1));
    m_page = m_matches.at(m_match).page;
    Q_EMIT changed();
    show();
}

void DocumentReader::previousMatch()
{
    if (m_matches.isEmpty() || m_pageCount == 0)
        return;
    if (m_match >= 0 && m_matches.at(m_match).page == m_page) {
        m_match = int((m_match + m_matches.size() - 1) % m_matches.size());
    } else {
        const int after = firstMatchFrom(m_page); // the first one not before this page
        m_match = int(after > 0 ? after - 1 : m_matches.size() - 1);
    }
    m_page = m_matches.at(m_match).page;
    Q_EMIT changed();
    show();
}

void DocumentReader::setZoom(double zoom)
{
    zoom = qBound(kMinZoom, zoom, kMaxZoom);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    Q_EMIT changed();
    if (m_page > 0 && m_pageCount > 0)
        show();
}

QList<QRectF> DocumentReader::pageMarks() const
{
    QList<QRectF> marks;
    if (m_image.isNull())
        return marks;
    for (const PageMark &mark : m_matches)
        if (mark.page == m_page)
            marks.append(mark.box);
    return marks;
}

QRectF DocumentReader::matchInImage() const
{
    if (m_image.isNull() || m_match < 0 || m_matches.at(m_match).page != m_page || m_points.width() <= 0)
        return {};
    const double scale = m_image.width() / m_points.width();
    const QRectF box = m_matches.at(m_match).box;
    return {box.left() * scale, box.top() * scale, box.width() * scale, box.height() * scale};
}

void DocumentReader::show()
{
    if (!m_file.isOpen())
        return;
    const int width = targetWidth();
    for (qsizetype i = 0; i < m_cache.size(); ++i) {
        if (m_cache.at(i).page == m_page && m_cache.at(i).width == width) {
            m_cache.move(i, 0);
            m_drawer.reset(); // whatever it draws is no longer wanted
            return display(m_cache.constFirst());
        }
    }
    if (m_drawer && m_request.page == m_page && m_request.width == width)
        return; // on its way
    m_image = {};
    draw(m_page, width, false);
}

void DocumentReader::display(const Drawn &drawn)
{
    m_message.clear();
    m_image = drawn.image;
    m_points = drawn.points;
    Q_EMIT pageShown();
}

void DocumentReader::draw(int page, int width, bool everyPage)
{
    m_drawer.reset();
    m_request = {page, width, everyPage};
    QByteArray request = QByteArray::number(page) + '\n' + QByteArray::number(width) + '\n'
                         + (everyPage ? "1\n" : "0\n") + QByteArray::number(m_words.size()) + '\n';
    for (const QString &word : std::as_const(m_words))
        request += word.toUtf8().left(p::kMaxWordBytes).replace('\n', ' ') + '\n';

    m_drawer = std::make_unique<platform::HelperProcess>(
        m_program,
        QStringList{QLatin1StringView(p::kMaxMemoryOption) + QString::number(p::kMaxMemoryBytes),
                    QLatin1StringView(p::kMaxSecondsOption) + QString::number(m_timeoutMs / 1000 + 2),
                    QLatin1StringView(p::kFdOption) + QString::number(m_file.descriptor())});
    m_drawer->passDescriptors({m_file.descriptor()});
    connect(m_drawer.get(), &platform::HelperProcess::finished, this, &DocumentReader::drawn);
    ++m_drawings;
    m_drawer->run(request, m_timeoutMs);
}

void DocumentReader::fail(const QString &reason)
{
    m_message = u"Aperçu impossible de %1 : %2."_s.arg(QFileInfo(m_path).fileName(), reason);
    m_image = {};
    Q_EMIT changed();
    Q_EMIT pageShown();
}

void DocumentReader::drawn()
{
    // We are inside its signal: it goes once back in the event loop.
    platform::HelperProcess *drawer = m_drawer.release();
    drawer->deleteLater();
    const QString broken = u"le document est endommagé"_s;
    using Failure = platform::HelperProcess::Failure;
    switch (drawer->failure()) {
    case Failure::None:
        break;
    case Failure::NotStarted:
        return fail(
            u"le programme d’affichage « %1 » n’a pas pu être lancé (%2)"_s.arg(m_program, drawer->errorString()));
    case Failure::TimedOut:
        return fail(u"l’affichage de la page a pris trop de temps"_s);
    case Failure::Crashed:
        // Killed by a signal: its own limits, the sandbox, or the system.
        // The document may be sound; the drawer is what stopped.
        return fail(u"le programme d’aperçu s’est arrêté"_s);
    case Failure::Stopped:
    case Failure::ExitedWithError:
        return fail(broken);
    }
    const PageAnswer answer = PageAnswer::parse(drawer->readAll());
    if (answer.broken)
        return fail(broken);
    if (!answer.error.isEmpty())
        return fail(answer.error);
    // Not the page asked for, or the file changed its page count under us.
    if ((m_request.page != 0 && answer.page != m_request.page)
        || (m_pageCount != 0 && answer.pageCount != m_pageCount))
        return fail(broken);

    if (m_request.everyPage) {
        m_pageCount = answer.pageCount;
        m_matches = answer.marks;
        m_page = answer.page;
        const int first = firstMatchFrom(m_page);
        m_match = first >= 0 && m_matches.at(first).page == m_page ? first : -1;
        Q_EMIT changed();
    }
    m_cache.prepend({answer.page, m_request.width, answer.image, answer.points});
    while (m_cache.size() > kCachedPages)
        m_cache.removeLast();
    if (answer.page == m_page && m_request.width == targetWidth())
        display(m_cache.constFirst());
    else
        show(); // the viewport or the zoom changed meanwhile
}

} // namespace kelvane
