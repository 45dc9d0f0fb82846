// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/QuickSearchPage.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/DataSource.h"
#include "fulltext/DocumentFile.h"
#include "fulltext/FacetBar.h"
#include "fulltext/FacetFields.h"
#include "fulltext/IndexBuilder.h"
#include "fulltext/PdfPreview.h"
#include "fulltext/QuickSearchBox.h"
#include "fulltext/TextIndex.h"
#include "fulltext/Words.h"
#include "grid/DBPersoGrid.h"
#include "widgets/Colours.h"
#include "widgets/Fonts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvane {

namespace {

// Holds the hit's document index, so a row can be traced back to its document whatever the order
// of the list.
const QString documentField = u"Document"_s; // index of the hit's document, not shown

// The column order must match the order of the values in showHits's rows.
QList<Snapshot::ColumnDecl> resultColumns()
{
    return {{documentField, FieldKind::Integer}, {u"Réfdoc"_s, FieldKind::Text},
            {u"IntituléDoc"_s, FieldKind::Text}, {u"Page"_s, FieldKind::Integer},
            {u"Extrait"_s, FieldKind::Text}, {u"LienDoc"_s, FieldKind::Text}};
}

} // namespace

// The grid and the preview are created without a parent; the splitter takes them in when they are
// added to it.
QuickSearchPage::QuickSearchPage(QWidget *parent)
    : QWidget(parent), m_count(new QLabel(this)), m_indexState(new QLabel(this)),
      m_retry(new QPushButton(u"Réessayer"_s, this)), m_facetBar(new FacetBar(this)),
      m_partial(new QLabel(this)), m_splitter(new QSplitter(Qt::Horizontal, this)), m_grid(new TPersoDBGrid),
      m_preview(new PdfPreview), m_source(new DataSource(this))
{
    setObjectName(u"RechercheRapidePage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    auto *band = new QHBoxLayout;
    m_count->setObjectName(u"LabelNombreRapide"_s);
    m_indexState->setObjectName(u"LabelIndexation"_s);
    m_indexState->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_indexState->setWordWrap(true);
    // Offered only while the state lists unreadable PDFs.
    m_retry->setObjectName(u"BoutonReessayer"_s);
    m_retry->setToolTip(u"Relit les fichiers PDF illisibles ou non lus"_s);
    m_retry->setFlat(true);
    m_retry->hide();
    connect(m_retry, &QPushButton::clicked, this, &QuickSearchPage::retryUnreadable);
    band->addWidget(m_count, 1);
    band->addWidget(m_indexState, 1);
    band->addWidget(m_retry);
    layout->addLayout(band);
    layout->addWidget(m_facetBar);
    connect(m_facetBar, &FacetBar::valueClicked, this, &QuickSearchPage::facetClicked);
    m_partial->setObjectName(u"LabelResultatsPartiels"_s);
    m_partial->hide();
    layout->addWidget(m_partial);
    layout->addWidget(m_splitter, 1);
    // Progress reports are gathered into one refresh per kRefreshMs.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &QuickSearchPage::refresh);

    m_grid->setObjectName(u"PersoDBGridRapide"_s);
    m_grid->setAccessibleName(u"Documents trouvés"_s);
    m_grid->setAccessibleDescription(u"Un clic montre l'aperçu, Entrée ou un double-clic ouvre le document"_s);
    m_grid->setRow1BackColor(colours::moneyGreen);
    m_grid->setActiveCellFontColor(Qt::white);
    m_grid->setActiveTitleFontColor(Qt::red);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setFont(tahoma(11));
    m_grid->setShowTitles(true);
    m_grid->setShowIndicator(true);
    m_grid->setTitleClicks(true);
    const QColor window = QApplication::palette().color(QPalette::Base);
    auto column = [&window](const QString &field, const QString &title, int width, Qt::Alignment alignment = {}) {
        return TPersoDBGrid::Column{field, title, width, alignment, window, std::nullopt, std::nullopt};
    };
    m_grid->setColumns({
        column(u"Réfdoc"_s, u"Réf. doc"_s, 90),
        column(u"IntituléDoc"_s, u"Intitulé Doc"_s, 320),
        column(u"Page"_s, u"Page"_s, 40, Qt::AlignRight | Qt::AlignVCenter),
        column(u"Extrait"_s, u"Extrait"_s, 420),
    });
    m_grid->setDataSource(m_source);
    connect(m_grid, &TPersoDBGrid::OnCellClick, this, &QuickSearchPage::showPreview);
    // Opened by a double-click or Enter; not through activated(), which some
    // desktops give for a single click.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &QuickSearchPage::openCurrent);
    // The filter takes Enter, Space and Up from the grid before the grid handles them itself.
    m_grid->installEventFilter(this);
    // "Aperçu", as in file managers: the space bar, or the list's menu.
    auto *preview = new QAction(u"Aperçu"_s, this);
    preview->setShortcut(QKeySequence(Qt::Key_Space));
    preview->setShortcutVisibleInContextMenu(true);
    connect(preview, &QAction::triggered, this, &QuickSearchPage::previewCurrent);
    // The preview action goes before the menu's first action; on an empty menu value(0) is null
    // and the action is added at the end.
    m_grid->contextMenu()->insertAction(m_grid->contextMenu()->actions().value(0), preview);

    m_splitter->addWidget(m_grid);
    m_splitter->addWidget(m_preview);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);
    // Once the user moves the handle, resizeEvent stops sharing out the width.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { m_splitterMoved = true; });
    m_count->setText(u"Document(s) trouvé(s) : 0"_s);
}

QuickSearchPage::~QuickSearchPage()
{
    // The builder is stopped and the grid let go of its data source before the page's members are
    // destroyed.
    stopIndexing();
    m_grid->setDataSource(nullptr);
}

void QuickSearchPage::setDocuments(const Connection &connection, const QString &referenceFolder)
{
    // The index path comes from the reference folder in the same way as in startBuilder, so both
    // use the same index.
    setSearch(connection, referenceFolder,
              std::make_unique<fulltext::QuickSearch>(fulltext::readDocumentList(connection.columns()),
                                                      fulltext::TextIndex::pathFor(referenceFolder)),
              fulltext::ResultFacets(fulltext::readFacetFields(connection.columns())));
}

void QuickSearchPage::setSearch(const Connection &connection, const QString &referenceFolder,
                                std::unique_ptr<fulltext::QuickSearch> documentSearch, fulltext::ResultFacets facets)
{
    m_referenceFolder = referenceFolder;
    m_preview->setReferenceFolder(referenceFolder);
    // The previous dataset is replaced; the source is pointed at the new one before the search
    // changes.
    m_results = std::make_unique<Dataset>(connection, u"QuickSearchResults"_s);
    m_source->setDataSet(m_results.get());
    m_search = std::move(documentSearch);
    m_facets = std::move(facets);
    // m_keepPreview silences this while showHits reloads and places the row.
    connect(m_results.get(), &Dataset::afterScroll, this, [this] {
        // Keyboard moves in the list follow in the preview, as clicks do.
        if (m_grid->hasFocus() && !m_keepPreview)
            showPreview();
    });
    // Words typed before the documents were read are answered now.
    if (!m_query.isEmpty())
        search(m_query);
}

void QuickSearchPage::startIndexing()
{
    // Does nothing without a search or while a builder is held, even a finished one; only
    // retryUnreadable replaces it.
    if (!m_search || m_builder)
        return;
    startBuilder(false);
}

void QuickSearchPage::retryUnreadable()
{
    if (!m_search || isIndexing())
        return;
    m_retry->hide();
    m_builder.reset();
    startBuilder(true);
}

void QuickSearchPage::startBuilder(bool retryDamaged)
{
    QStringList links;
    // One link per document, in the order of documents().
    for (const fulltext::Document &document : m_search->documents())
        links.append(document.link);
    fulltext::IndexOptions options;
    options.retryDamaged = retryDamaged;
    m_builder = std::make_unique<fulltext::IndexBuilder>(m_referenceFolder, links,
                                                         fulltext::TextIndex::pathFor(m_referenceFolder), options);
    connect(m_builder.get(), &fulltext::IndexBuilder::progress, this, &QuickSearchPage::indexAdvanced);
    connect(m_builder.get(), &fulltext::IndexBuilder::finished, this, &QuickSearchPage::indexFinished);
    m_builder->start();
}

void QuickSearchPage::stopIndexing()
{
    if (m_builder)
        m_builder->stop();
}

bool QuickSearchPage::isIndexing() const
{
    return m_builder && m_builder->isRunning();
}

void QuickSearchPage::indexAdvanced(int done, int total)
{
    m_indexState->setText(fulltext::progressText(done, total));
    m_partial->setText(u"Résultats partiels : indexation %1 / %2"_s.arg(done).arg(total));
    // The partial-results line is shown only when the query has words to look for in the text.
    m_partial->setVisible(!fulltext::queryWords(m_query).isEmpty());
    // The list takes in what the index gained, not at every file.
    if (m_partial->isVisibleTo(this) && !m_refresh.isActive())
        m_refresh.start();
    Q_EMIT indexProgress(done, total);
}

void QuickSearchPage::indexFinished(const fulltext::IndexSummary &summary)
{
    m_indexState->setText(fulltext::summaryText(summary));
    // The tooltip names the damaged, unread and cut files, one per line.
    m_indexState->setToolTip((summary.damagedFiles + summary.notReadFiles + summary.cutFiles).join(u'\n'));
    m_retry->setVisible((summary.damaged > 0 || summary.notRead > 0) && !summary.readOnly && !summary.busy);
    m_refresh.stop();
    m_partial->hide();
    // A total of 0 tells the box to hide its bar.
    Q_EMIT indexProgress(0, 0);
    // The words of the documents now count too.
    if (!m_query.isEmpty())
        refresh();
}

void QuickSearchPage::search(const QString &text)
{
    // Facet choices are kept across refreshes of the same query and dropped when the text changes.
    if (text != m_query)
        m_facets.clearChoices();
    m_query = text;
    if (!m_search || !m_results)
        return;
    m_refresh.stop();
    m_hits = m_search->find(text, kExtracts);
    // Shown only while indexing, and only once a progress report has set the line's text.
    m_partial->setVisible(isIndexing() && !m_partial->text().isEmpty() && !fulltext::queryWords(text).isEmpty());
    showHits(-1);
    m_preview->clear();
}

void QuickSearchPage::refresh()
{
    if (!m_search || !m_results)
        return;
    // The row's document is kept across the refresh when it is still among the hits; otherwise the
    // preview is cleared.
    const int kept = currentDocument();
    m_hits = m_search->find(m_query, kExtracts);
    showHits(kept);
    if (currentDocument() != kept)
        m_preview->clear();
}

void QuickSearchPage::facetClicked(fulltext::ResultFacets::Facet facet, const QString &key)
{
    m_facets.toggle(facet, key);
    const int kept = currentDocument();
    showHits(kept);
    if (currentDocument() != kept)
        m_preview->clear();
}

// narrowed() gives positions in m_hits of the hits the chosen facets let through.
void QuickSearchPage::showHits(int keptDocument)
{
    QList<int> documents;
    documents.reserve(m_hits.size());
    for (const fulltext::QuickHit &hit : std::as_const(m_hits))
        documents.append(hit.document);
    m_facets.setResults(documents);
    const QList<int> shown = m_facets.narrowed();
    QList<QVariantList> rows;
    rows.reserve(shown.size());
    for (const int position : shown) {
        const fulltext::QuickHit &hit = m_hits.at(position);
        const fulltext::Document &document = m_search->documents().at(hit.document);
        rows.append({hit.document, document.reference, document.title,
                     hit.page > 0 ? QVariant(hit.page) : QVariant(), hit.extract, document.link});
    }
    // Reloading and repositioning the dataset triggers afterScroll; the flag keeps that from
    // redrawing the preview.
    m_keepPreview = true;
    m_results->close();
    m_results->setRows(Snapshot::fromValues(resultColumns(), rows));
    m_results->open();
    // Looked for in the dataset's order, which a sort on a title may change.
    const int documentColumn = m_results->fieldIndex(documentField);
    // Found by its document value, since a sort may have reordered the rows.
    for (int position = 0; keptDocument >= 0 && position < m_results->recordCount(); ++position) {
        if (m_results->valueAt(position, documentColumn).toInt() == keptDocument) {
            m_results->setPosition(position);
            break;
        }
    }
    m_keepPreview = false;
    // With facet choices, the count reads "shown of found".
    if (m_facets.hasChoices())
        m_count->setText(u"Document(s) trouvé(s) : %1 sur %2"_s.arg(shown.size()).arg(m_hits.size()));
    else
        m_count->setText(u"Document(s) trouvé(s) : %1"_s.arg(m_hits.size()));
    m_facetBar->showFacets(m_facets);
}

void QuickSearchPage::setSearchBox(QuickSearchBox *box)
{
    m_box = box;
    connect(box, &QuickSearchBox::listRequested, this, &QuickSearchPage::focusResults);
}

void QuickSearchPage::focusResults()
{
    // Without rows there is nothing to focus or preview.
    if (!m_results || !m_results->isOpen() || m_results->isEmpty() || !isVisible())
        return;
    // The grid's current cell follows the dataset's row.
    m_grid->setFocus(Qt::OtherFocusReason);
    showPreview();
}

void QuickSearchPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The list and the page share the width until the user moves the handle.
    if (!m_splitterMoved) {
        const int width = m_splitter->width();
        // The list takes 11/20 of the width: 1000 pixels give 550 and 450.
        m_splitter->setSizes({width * 11 / 20, width - width * 11 / 20});
    }
}

bool QuickSearchPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openCurrent();
            return true;
        }
        if (key == Qt::Key_Space) {
            previewCurrent();
            return true;
        }
        // Up from the first row goes back to the words typed.
        if (key == Qt::Key_Up && m_box && (!m_results || m_results->isEmpty() || m_results->position() == 0)) {
            m_box->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

int QuickSearchPage::currentDocument() const
{
    if (!m_results || !m_results->isOpen() || m_results->isEmpty())
        return -1;
    return m_results->value(documentField).toInt();
}

void QuickSearchPage::showPreview()
{
    const int document = currentDocument();
    if (document < 0)
        return;
    // A document without a file clears the preview.
    const QString file = fulltext::documentFileOf(m_search->documents().at(document).link);
    if (file.isEmpty()) {
        m_preview->clear();
        return;
    }
    const QVariant page = m_results->value(u"Page"_s);
    // A hit found only in the fields has no page, so the preview opens at page 1.
    m_preview->showDocument(QDir(m_referenceFolder).filePath(file), m_query, page.isNull() ? 1 : page.toInt());
}

void QuickSearchPage::previewCurrent()
{
    // A pane pushed shut by its handle comes back.
    const QList<int> sizes = m_splitter->sizes();
    // A pane pushed shut has size 0 and gets the default share back.
    if (sizes.value(1) == 0)
        m_splitter->setSizes({m_splitter->width() * 11 / 20, m_splitter->width() - m_splitter->width() * 11 / 20});
    showPreview();
}

void QuickSearchPage::openCurrent()
{
    // Nothing opens without a current row or an open-document callback.
    if (currentDocument() < 0 || !m_openDocument)
        return;
    const QString link = m_results->asString(u"LienDoc"_s);
    if (!link.isEmpty())
        m_openDocument(link);
}

} // namespace kelvane
