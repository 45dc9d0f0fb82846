// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/PdfPreview.h"

#include "fulltext/DocumentReader.h"
#include "fulltext/Words.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace kelvane {

PdfPreview::PdfPreview(QWidget *parent)
    : QWidget(parent), m_reader(new DocumentReader(this)), m_caption(new QLabel(this)), m_message(new QLabel(this)),
      m_area(new QScrollArea(this)), m_image(new QLabel)
{
    setObjectName(u"PdfPreview"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    m_caption->setObjectName(u"PdfPreviewCaption"_s);
    m_caption->setTextFormat(Qt::PlainText);
    // A long file name gives way to the tools; the whole caption is its tip.
    m_caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(m_caption, 1);
    layout->addLayout(bar);

    const auto tool = [this, bar](const QString &text, const QString &tip, const QKeySequence &keys,
                                  void (DocumentReader::*step)(), Qt::ShortcutContext context) {
        QAction *action = addTool(text, tip, keys, step);
        action->setShortcutContext(context);
        auto *button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setAccessibleName(tip);
        button->setAutoRaise(true);
        bar->addWidget(button);
    };
    // F3 works from the result list too; the other keys only in the pane.
    const auto pane = Qt::WidgetWithChildrenShortcut;
    // No page keys: Page Up and Page Down scroll the page, as in the lists.
    tool(u"◀"_s, u"Page précédente"_s, {}, &DocumentReader::previousPage, pane);
    tool(u"▶"_s, u"Page suivante"_s, {}, &DocumentReader::nextPage, pane);
    tool(u"▲"_s, u"Occurrence précédente"_s, QKeySequence(Qt::SHIFT | Qt::Key_F3), &DocumentReader::previousMatch,
         Qt::WindowShortcut);
    tool(u"▼"_s, u"Occurrence suivante"_s, QKeySequence(Qt::Key_F3), &DocumentReader::nextMatch, Qt::WindowShortcut);
    tool(u"−"_s, u"Zoom arrière"_s, QKeySequence::ZoomOut, &DocumentReader::zoomOut, pane);
    tool(u"+"_s, u"Zoom avant"_s, QKeySequence::ZoomIn, &DocumentReader::zoomIn, pane);
    tool(u"Largeur"_s, u"Pleine largeur"_s, {}, &DocumentReader::fitWidth, pane);

    m_message->setObjectName(u"PdfPreviewMessage"_s);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_message->hide();
    // The page keeps its own size: the scroll bars then say where the view
    // is on it, and a match's place on the image is its place in the area.
    m_image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_area->setWidget(m_image);
    m_area->setObjectName(u"PdfPreviewPage"_s);
    m_area->setAccessibleName(u"Aperçu du document"_s);
    m_area->setWidgetResizable(false);
    m_area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_area->viewport()->installEventFilter(this);
    layout->addWidget(m_message);
    layout->addWidget(m_area, 1);

    connect(m_reader, &DocumentReader::changed, this, &PdfPreview::refresh);
    connect(m_reader, &DocumentReader::pageShown, this, &PdfPreview::pageShown);
    refresh();
}

PdfPreview::~PdfPreview() = default;

QAction *PdfPreview::addTool(const QString &text, const QString &tip, const QKeySequence &keys,
                             void (DocumentReader::*step)())
{
    auto *action = new QAction(text, this);
    action->setToolTip(keys.isEmpty() ? tip : u"%1 (%2)"_s.arg(tip, keys.toString(QKeySequence::NativeText)));
    action->setShortcut(keys);
    connect(action, &QAction::triggered, m_reader, step);
    addAction(action);
    m_tools.append(action);
    return action;
}

void PdfPreview::setDrawer(const QString &program, int timeoutMs)
{
    m_reader->setDrawer(program, timeoutMs);
}

void PdfPreview::setReferenceFolder(const QString &folder)
{
    m_reader->setReferenceFolder(folder);
}

QStringList PdfPreview::wordsOf(const QString &query)
{
    QStringList words = fulltext::queryWords(query);
    for (const QString &typed : query.split(u' ', Qt::SkipEmptyParts))
        if (!words.contains(typed))
            words.append(typed);
    return words;
}

void PdfPreview::showDocument(const QString &path, const QString &query, int page)
{
    showPage(path, page, wordsOf(query));
}

void PdfPreview::showPage(const QString &path, int page, const QStringList &words)
{
    clear(); // no page of the document before stays on screen as this one's
    m_reader->setViewportWidth(viewportPixels());
    m_reader->open(path, words, page);
}

void PdfPreview::clear()
{
    m_reader->close();
    m_image->clear();
    m_image->resize(0, 0);
    m_message->clear();
    m_message->hide();
    m_area->show();
    m_shownPath.clear();
    m_shownPage = 0;
    m_shownMatch = -1;
}

const QString &PdfPreview::file() const
{
    return m_reader->path();
}

int PdfPreview::page() const
{
    return m_reader->page();
}

bool PdfPreview::isDrawing() const
{
    return m_reader->isDrawing();
}

QList<QRectF> PdfPreview::marks() const
{
    return m_reader->pageMarks();
}

QString PdfPreview::message() const
{
    return m_reader->message();
}

int PdfPreview::viewportPixels() const
{
    return qRound((m_area->viewport()->width() - 4) * devicePixelRatioF());
}

QRect PdfPreview::matchOnScreen() const
{
    const QRectF match = m_reader->matchInImage();
    if (match.isEmpty() || m_image->pixmap().isNull())
        return {};
    const double ratio = m_image->pixmap().devicePixelRatio();
    const QRect onImage = QRectF(match.topLeft() / ratio, match.size() / ratio).toAlignedRect();
    return onImage.translated(m_image->mapTo(m_area->viewport(), QPoint(0, 0)));
}

void PdfPreview::refresh()
{
    const DocumentReader &reader = *m_reader;
    QString caption;
    if (!reader.path().isEmpty()) {
        caption = QFileInfo(reader.path()).fileName();
        if (reader.pageCount() > 0)
            caption += u" — page %1 / %2"_s.arg(reader.page()).arg(reader.pageCount());
        else if (reader.page() > 0)
            caption += u" — page %1"_s.arg(reader.page());
        if (reader.pageCount() > 0 && !reader.words().isEmpty()) {
            if (reader.matches().isEmpty())
                caption += u" — aucune occurrence"_s;
            else if (reader.currentMatch() >= 0)
                caption += u" — occurrence %1 / %2"_s.arg(reader.currentMatch() + 1).arg(reader.matches().size());
            else
                caption += u" — %1 occurrence(s)"_s.arg(reader.matches().size());
        }
        if (!qFuzzyCompare(reader.zoom(), 1.0))
            caption += u" — %1 %"_s.arg(qRound(reader.zoom() * 100));
    }
    m_caption->setText(caption);
    m_caption->setToolTip(caption);
    const bool open = reader.pageCount() > 0 && reader.message().isEmpty();
    m_tools.at(0)->setEnabled(open && reader.page() > 1);
    m_tools.at(1)->setEnabled(open && reader.page() < reader.pageCount());
    m_tools.at(2)->setEnabled(open && !reader.matches().isEmpty());
    m_tools.at(3)->setEnabled(open && !reader.matches().isEmpty());
    m_tools.at(4)->setEnabled(open && reader.zoom() > DocumentReader::kMinZoom);
    m_tools.at(5)->setEnabled(open && reader.zoom() < DocumentReader::kMaxZoom);
    m_tools.at(6)->setEnabled(open && !qFuzzyCompare(reader.zoom(), 1.0));
}

void PdfPreview::pageShown()
{
    const DocumentReader &reader = *m_reader;
    m_message->setText(reader.message());
    m_message->setVisible(!reader.message().isEmpty());
    m_area->setVisible(reader.message().isEmpty());
    if (reader.image().isNull()) {
        m_image->clear();
        m_image->resize(0, 0);
        m_shownPage = 0;
        Q_EMIT shown();
        return;
    }
    // Same page and match (a zoom, a new width): the view keeps its place.
    const bool samePlace = m_shownPath == reader.path() && m_shownPage == reader.page()
                           && m_shownMatch == reader.currentMatch();
    QPixmap pixmap = QPixmap::fromImage(reader.image());
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    m_image->setPixmap(pixmap);
    m_image->resize(pixmap.deviceIndependentSize().toSize());
    placeView(samePlace);
    m_shownPath = reader.path();
    m_shownPage = reader.page();
    m_shownMatch = reader.currentMatch();
    Q_EMIT shown();
}

void PdfPreview::placeView(bool samePlace)
{
    QScrollBar *vertical = m_area->verticalScrollBar();
    QScrollBar *horizontal = m_area->horizontalScrollBar();
    if (samePlace)
        return; // the scroll bars kept their values, within the new ranges
    const QRect match = matchOnScreen().translated(horizontal->value(), vertical->value());
    if (match.isEmpty()) {
        vertical->setValue(0);
        horizontal->setValue(0);
        return;
    }
    // A third down the view: the lines before the match are read with it.
    const QSize view = m_area->viewport()->size();
    vertical->setValue(match.top() - view.height() / 3);
    if (match.left() < horizontal->value() || match.right() > horizontal->value() + view.width())
        horizontal->setValue(match.center().x() - view.width() / 2);
}

bool PdfPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int delta = wheel->angleDelta().y();
            if (delta > 0)
                m_reader->zoomIn();
            else if (delta < 0)
                m_reader->zoomOut();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PdfPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_reader->setViewportWidth(viewportPixels());
}

} // namespace kelvane
