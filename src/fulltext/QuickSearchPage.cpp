#include "fulltext/QuickSearchPage.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/DataSource.h"
#include "fulltext/DocumentFile.h"
#include "fulltext/IndexBuilder.h"
#include "fulltext/PdfPreview.h"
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
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvane {

namespace {

const QString documentField = u"Document"_s; // index of the hit's document, not shown

QList<Snapshot::ColumnDecl> resultColumns()
{
    return {{documentField, FieldKind::Integer}, {u"Réfdoc"_s, FieldKind::Text},
            {u"IntituléDoc"_s, FieldKind::Text}, {u"Page"_s, FieldKind::Integer},
            {u"Extrait"_s, FieldKind::Text}, {u"LienDoc"_s, FieldKind::Text}};
}

} // namespace

QuickSearchPage::QuickSearchPage(QWidget *parent)
    : QWidget(parent), m_count(new QLabel(this)), m_indexState(new QLabel(this)),
      m_splitter(new QSplitter(Qt::Horizontal, this)), m_grid(new TPersoDBGrid), m_preview(new PdfPreview),
      m_source(new DataSource(this))
{
    setObjectName(u"RechercheRapidePage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    auto *band = new QHBoxLayout;
    m_count->setObjectName(u"LabelNombreRapide"_s);
    m_indexState->setObjectName(u"LabelIndexation"_s);
    m_indexState->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    band->addWidget(m_count, 1);
    band->addWidget(m_indexState, 1);
    layout->addLayout(band);
    layout->addWidget(m_splitter, 1);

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
    m_grid->installEventFilter(this);
    // "Aperçu", as in file managers: the space bar, or the list's menu.
    auto *preview = new QAction(u"Aperçu"_s, this);
    preview->setShortcut(QKeySequence(Qt::Key_Space));
    preview->setShortcutVisibleInContextMenu(true);
    connect(preview, &QAction::triggered, this, &QuickSearchPage::previewCurrent);
    m_grid->contextMenu()->insertAction(m_grid->contextMenu()->actions().value(0), preview);

    m_splitter->addWidget(m_grid);
    m_splitter->addWidget(m_preview);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { m_splitterMoved = true; });
    m_count->setText(u"Document(s) trouvé(s) : 0"_s);
}

QuickSearchPage::~QuickSearchPage()
{
    stopIndexing();
    m_grid->setDataSource(nullptr);
}

void QuickSearchPage::setDocuments(const Connection &connection, const QString &referenceFolder)
{
    m_referenceFolder = referenceFolder;
    m_preview->setReferenceFolder(referenceFolder);
    m_results = std::make_unique<Dataset>(connection, u"QuickSearchResults"_s);
    m_source->setDataSet(m_results.get());
    m_search = std::make_unique<fulltext::QuickSearch>(fulltext::readDocuments(connection.columns()),
                                                       fulltext::TextIndex::pathFor(referenceFolder));
    connect(m_results.get(), &Dataset::afterScroll, this, [this] {
        // Keyboard moves in the list follow in the preview, as clicks do.
        if (m_grid->hasFocus())
            showPreview();
    });
    // Words typed before the documents were read are answered now.
    if (!m_query.isEmpty())
        search(m_query);
}

void QuickSearchPage::startIndexing()
{
    if (!m_search || m_builder)
        return;
    QStringList links;
    for (const fulltext::Document &document : m_search->documents())
        links.append(document.link);
    m_builder = std::make_unique<fulltext::IndexBuilder>(m_referenceFolder, links,
                                                         fulltext::TextIndex::pathFor(m_referenceFolder));
    connect(m_builder.get(), &fulltext::IndexBuilder::progress, this, [this](int done, int total) {
        m_indexState->setText(fulltext::progressText(done, total));
        Q_EMIT indexProgress(done, total);
    });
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

void QuickSearchPage::indexFinished(const fulltext::IndexSummary &summary)
{
    QString state;
    if (!summary.error.isEmpty())
        state = summary.error;
    else if (summary.damaged > 0)
        state = u"%1 fichier(s) PDF illisible(s) ignoré(s)."_s.arg(summary.damaged);
    m_indexState->setText(state);
    m_indexState->setToolTip(summary.damagedFiles.join(u'\n'));
    Q_EMIT indexProgress(0, 0);
    // The words of the documents now count too.
    if (!m_query.isEmpty())
        search(m_query);
}

void QuickSearchPage::search(const QString &text)
{
    m_query = text;
    if (!m_search || !m_results)
        return;
    const QList<fulltext::QuickHit> hits = m_search->find(text, kExtracts);
    QList<QVariantList> rows;
    rows.reserve(hits.size());
    for (const fulltext::QuickHit &hit : hits) {
        const fulltext::Document &document = m_search->documents().at(hit.document);
        rows.append({hit.document, document.reference, document.title,
                     hit.page > 0 ? QVariant(hit.page) : QVariant(), hit.extract, document.link});
    }
    m_results->close();
    m_results->setRows(Snapshot::fromValues(resultColumns(), rows));
    m_results->open();
    m_count->setText(u"Document(s) trouvé(s) : %1"_s.arg(hits.size()));
    m_preview->clear();
}

void QuickSearchPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The list and the page share the width until the user moves the handle.
    if (!m_splitterMoved) {
        const int width = m_splitter->width();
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
    const QString file = fulltext::documentFileOf(m_search->documents().at(document).link);
    if (file.isEmpty()) {
        m_preview->clear();
        return;
    }
    const QVariant page = m_results->value(u"Page"_s);
    m_preview->showDocument(QDir(m_referenceFolder).filePath(file), m_query, page.isNull() ? 1 : page.toInt());
}

void QuickSearchPage::previewCurrent()
{
    // A pane pushed shut by its handle comes back.
    const QList<int> sizes = m_splitter->sizes();
    if (sizes.value(1) == 0)
        m_splitter->setSizes({m_splitter->width() * 11 / 20, m_splitter->width() - m_splitter->width() * 11 / 20});
    showPreview();
}

void QuickSearchPage::openCurrent()
{
    if (currentDocument() < 0 || !m_openDocument)
        return;
    const QString link = m_results->asString(u"LienDoc"_s);
    if (!link.isEmpty())
        m_openDocument(link);
}

} // namespace kelvane
