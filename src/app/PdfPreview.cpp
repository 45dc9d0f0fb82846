/*
 * Loads one PDF page into this pane and highlights the search words on it. showPage stores the
 * path, page and words, then calls render. render checks the file and page against the caps, draws
 * the page to fit the viewport's width, and paints the word boxes over it. Any failure goes
 * through fail, which swaps the picture for a message. resizeEvent redraws only after a width
 * change large enough to matter, and clear empties everything so that page() reads 0.
 */
#include "PdfPreview.h"

#include <poppler-qt6.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace kelvane {

namespace {

const QColor kMarkColour(255, 220, 0, 110);

} // namespace

PdfPreview::PdfPreview(QWidget *parent)
    : QWidget(parent), m_caption(new QLabel(this)), m_area(new QScrollArea(this)), m_image(new QLabel)
{
    setObjectName(u"PdfPreview"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_caption->setObjectName(u"PdfPreviewCaption"_s);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setWordWrap(true);
    m_image->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_image->setWordWrap(true);
    m_area->setWidget(m_image);
    m_area->setWidgetResizable(true);
    m_area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(m_caption);
    layout->addWidget(m_area, 1);
}

PdfPreview::~PdfPreview() = default;

void PdfPreview::showPage(const QString &path, int page, const QStringList &words)
{
    m_path = path;
    // Any page below 1 becomes page 1, so m_page is 0 only after clear. resizeEvent relies on 0
    // meaning nothing is shown.
    m_page = qMax(1, page);
    m_words = words;
    // Reset so that no width from an earlier file remains if this render fails before it sets the
    // value.
    m_renderedWidth = 0;
    render();
    m_area->verticalScrollBar()->setValue(0);
}

void PdfPreview::clear()
{
    m_path.clear();
    m_page = 0;
    m_marks.clear();
    m_caption->clear();
    m_image->clear();
}

QString PdfPreview::message() const
{
    // While a page is shown the label holds a pixmap, so only a failure's text counts as the
    // message.
    return m_image->pixmap().isNull() ? m_image->text() : QString();
}

void PdfPreview::fail(const QString &text)
{
    m_marks.clear();
    m_image->setPixmap({});
    m_image->setText(text);
}

void PdfPreview::render()
{
    if (m_path.isEmpty())
        return;
    const QString name = QFileInfo(m_path).fileName();
    // Set before the checks so that a failure still names the file and page in the caption.
    m_caption->setText(u"%1 — page %2"_s.arg(name).arg(m_page));
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(u"Le fichier %1 est introuvable ou illisible."_s.arg(name));
    // Checked before readAll, so a file over the cap is never read into memory.
    if (file.size() > kMaxFileBytes)
        return fail(u"Le fichier %1 est trop volumineux pour l’aperçu."_s.arg(name));
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(file.readAll());
    if (!document || document->isLocked())
        return fail(u"Le fichier %1 n’est pas un PDF lisible."_s.arg(name));
    const int pages = document->numPages();
    // m_page counts from 1, while document->page below counts from 0.
    if (pages <= 0 || pages > kMaxPages || m_page > pages)
        return fail(u"Le fichier %1 n’a pas de page %2 lisible."_s.arg(name).arg(m_page));
    const std::unique_ptr<Poppler::Page> page = document->page(m_page - 1);
    const QSizeF size = page ? page->pageSizeF() : QSizeF();
    if (!page || size.width() <= 0 || size.height() <= 0 || size.width() > kMaxPagePoints
        || size.height() > kMaxPagePoints)
        return fail(u"La page %1 du fichier %2 ne peut pas être affichée."_s.arg(m_page).arg(name));
    m_caption->setText(u"%1 — page %2 / %3"_s.arg(name).arg(m_page).arg(pages));

    // As wide as the pane, in device pixels, within the cap.
    const qreal ratio = devicePixelRatioF();
    const int width = qMax(100, m_area->viewport()->width() - 4);
    // Scale is device pixels per point, and a point is 1/72 inch, so the render resolution is 72 ×
    // scale. For example, a viewport of 804 gives a width of 800. At ratio 2, an A4 page 595
    // points wide gets scale 1600/595 ≈ 2.69. The cap 6000/842 ≈ 7.13 does not apply, so the image
    // is about 1600 pixels wide.
    double scale = width * ratio / size.width();
    scale = qMin(scale, kMaxImageSide / qMax(size.width(), size.height()));
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    QImage image = page->renderToImage(72.0 * scale, 72.0 * scale);
    if (image.isNull())
        return fail(u"La page %1 du fichier %2 ne peut pas être affichée."_s.arg(m_page).arg(name));

    // Each word as typed and without accents: poppler's own folding is
    // not the same as ours for every letter.
    m_marks.clear();
    // The search ignores case and diacritics.
    const auto flags = Poppler::Page::IgnoreCase | Poppler::Page::IgnoreDiacritics;
    for (const QString &word : std::as_const(m_words)) {
        // Boxes found more than once, by a repeated word or by two words matching the same text,
        // are kept once.
        for (const QRectF &box : page->search(word, flags))
            if (!m_marks.contains(box))
                m_marks.append(box);
    }
    // Converted so that the translucent fill blends over the page.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // Marks are in page points, so the painter uses the same scale as the render to place them on
    // pixels.
    painter.scale(scale, scale);
    for (const QRectF &box : std::as_const(m_marks))
        painter.fillRect(box, kMarkColour);
    painter.end();
    // With this ratio the label shows the image at its logical size, sharp on dense screens.
    image.setDevicePixelRatio(ratio);
    m_image->setText({});
    m_image->setPixmap(QPixmap::fromImage(image));
    m_renderedWidth = width;
}

void PdfPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Drawn again only when the width changed enough to blur or crop the page.
    if (m_page > 0 && !m_image->pixmap().isNull()
        && qAbs(m_area->viewport()->width() - 4 - m_renderedWidth) > 24)
        render();
}

} // namespace kelvane
