// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LibraryWiring.h"

#include "app/DocumentPreviewWindow.h"
#include "app/MainWindow.h"
#include "assistant/AssistantPage.h"
#include "catalogues/CatalogueTreeModel.h"
#include "catalogues/CatalogueTreeView.h"
#include "data/DatabaseError.h"
#include "data/DataModule.h"
#include "data/DocumentOpener.h"
#include "fulltext/PdfPreview.h"
#include "fulltext/QuickSearchPage.h"
#include "grid/DBPersoGrid.h"
#include "library/ChangeWatch.h"
#include "library/CurrentDocuments.h"
#include "library/DocumentCard.h"
#include "library/DocumentCardDialog.h"
#include "library/DocumentMemory.h"
#include "library/LibraryPaths.h"
#include "library/MyDocuments.h"
#include "library/RowsPage.h"
#include "library/SavedSearchBar.h"
#include "search/SearchPage.h"
#include "widgets/ClickLabel.h"
#include "widgets/MessageBoxes.h"
#include "widgets/PictureBox.h"
#include "widgets/ShowDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvane {
namespace {

const QString OpenFailure = u" accès réseau non autorisé ou fichier inexistant"_s;
const QKeySequence myDocumentsKeys(Qt::CTRL | Qt::Key_4);

// The same through the links on the way, for a preview named from a
// folder that is the reference folder under another name.
QString canonicalKey(const QString &path)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString folder = QDir::current().canonicalPath();
    return file.isEmpty() || folder.isEmpty() ? QString() : QDir(folder).relativeFilePath(file);
}

// The space bar, without modifiers, on the watched widget triggers action.
class SpaceKey : public QObject {
public:
    SpaceKey(QAction *action, QObject *parent) : QObject(parent), m_action(action) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
                if (!key->isAutoRepeat())
                    m_action->trigger();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAction *m_action;
};

QList<GridColumn> columns(const QList<std::pair<QString, int>> &fields)
{
    QList<GridColumn> list;
    for (const auto &[field, width] : fields)
        list.append(GridColumn{field, field, width});
    return list;
}

} // namespace

LibraryWiring::LibraryWiring(TArbre *window)
    : QObject(window), m_window(window),
      m_mine(new library::RowsPage(u"MesDocuments"_s, u"Mes documents : favoris et documents récents"_s)),
      m_changes(new library::RowsPage(u"Nouveautes"_s, u"Nouveautés de la base depuis la version précédente"_s)),
      m_mineEntry(new ClickLabel(u"Mes documents (Ctrl+4)"_s)), m_news(new ClickLabel(QString())),
      m_notices(new QLabel), m_watch(new library::ChangeWatch(this))
{
    window->PageControl1->addWidget(m_mine);
    window->PageControl1->addWidget(m_changes);
    m_mine->setColumns(columns({{u"Liste"_s, 60},
                                {u"Réfdoc"_s, 150},
                                {u"IntituléDoc"_s, 420},
                                {u"État"_s, 120},
                                {u"Date"_s, 120},
                                {u"CodeDoc"_s, 80}}));
    m_changes->setColumns(columns({{u"Changement"_s, 100},
                                   {u"Réfdoc"_s, 150},
                                   {u"IntituléDoc"_s, 420},
                                   {u"AnnéeEdition"_s, 90},
                                   {u"CodeDoc"_s, 80}}));
    for (library::RowsPage *page : {m_mine, m_changes}) {
        page->setOpener(
            [this](const QString &link, const QString &) { showDocumentLink(link, m_window, OpenFailure); });
        addPreviewCommand(page->grid());
        addCardCommand(page->grid());
    }
    m_mine->greyRowsWhere(u"État"_s, library::withdrawnState());
    m_changes->greyRowsWhere(u"Changement"_s, library::changeLabel(library::ChangeKind::Withdrawn));

    // Home page: under the three ways in.
    auto *home = qobject_cast<QVBoxLayout *>(window->Principale->layout());
    auto *band = new QWidget;
    auto *bandLayout = new QVBoxLayout(band);
    bandLayout->setContentsMargins(12, 4, 12, 4);
    m_mineEntry->setObjectName(u"LabelMesDocuments"_s);
    m_news->setObjectName(u"LabelNouveautes"_s);
    m_notices->setObjectName(u"LabelAvisBibliotheque"_s);
    m_notices->setWordWrap(true);
    m_notices->setStyleSheet(u"color: #c00000"_s);
    m_news->setStyleSheet(u"color: #000080; font-weight: bold"_s);
    m_news->hide();
    m_notices->hide();
    for (QWidget *line :
         {static_cast<QWidget *>(m_mineEntry), static_cast<QWidget *>(m_news), static_cast<QWidget *>(m_notices)})
        bandLayout->addWidget(line);
    if (home)
        home->addWidget(band);
    connect(m_mineEntry, &ClickLabel::clicked, this, &LibraryWiring::showMyDocuments);
    connect(m_news, &ClickLabel::clicked, this, &LibraryWiring::showChanges);
    auto *keys = new QShortcut(myDocumentsKeys, window);
    connect(keys, &QShortcut::activated, this, &LibraryWiring::showMyDocuments);

    // « Aperçu » and « Fiche du document » in every list and tree; the
    // quick search has its own preview pane.
    for (TPersoDBGrid *grid : {window->searchPage()->PersoDBGrid2, window->assistantPage()->PersoDBGrid4}) {
        addPreviewCommand(grid);
        addCardCommand(grid);
    }
    addCardCommand(window->quickSearchPage()->grid());
    for (CatalogueTreeView *tree : {window->TreeViewNiveau, window->TreeViewECRL, window->TreeViewFiches})
        addDocumentCommands(tree);
    watchPreview(window->quickSearchPage()->preview());

    connect(m_watch, &library::ChangeWatch::finished, this, &LibraryWiring::changesKnown);
    connect(m_watch, &library::ChangeWatch::failed, this, [this](const QString &error) { tell({error}); });

    // Below the design's buttons of the criteria tab, clear of them.
    SearchPage *search = window->searchPage();
    m_searches = new library::SavedSearchBar(search, search->TabSheet5);
    m_searches->setGeometry(3, 386, 642, 28);
}

LibraryWiring::~LibraryWiring()
{
    if (m_started)
        setDocumentOpeningObserver(nullptr);
}

void LibraryWiring::start()
{
    if (m_started || !dmR)
        return;
    m_started = true;
    const QString store = library::referenceStore(QDir::currentPath());
    m_memory = std::make_unique<library::DocumentMemory>(store);
    m_memory->load();
    tell(m_memory->takeNotices());
    m_searches->load();
    m_mine->setConnection(dmR->ConnexionBD());
    m_changes->setConnection(dmR->ConnexionBD());
    setDocumentOpeningObserver([this](const QString &path) { documentOpened(path); });
    try {
        // The documents, PDFs, files and comparison on the watch's thread,
        // from the columns, which stay as they are while the connection
        // lives: the watch is stopped before it goes (stopWatching()).
        m_watch->start(store, &dmR->ConnexionBD().columns());
    } catch (const DatabaseError &error) {
        tell({error.text()});
    }
}

void LibraryWiring::stopWatching()
{
    m_watch->stop();
}

void LibraryWiring::changesKnown(const library::ChangeReport &report,
                                 std::shared_ptr<const library::CurrentReference> current)
{
    m_current = std::move(current);
    refreshMyDocuments();
    tell(report.notices);

    QList<QVariantList> rows;
    for (const library::DocumentChange &change : report.changes) {
        const library::DocumentState &d = change.document;
        const bool withdrawn = change.kind == library::ChangeKind::Withdrawn;
        rows.append(
            {d.code, d.ref, d.title, library::changeLabel(change.kind), d.year, withdrawn ? QString() : d.link});
    }
    m_changes->setRows(library::changeColumns(), rows);
    if (report.changes.isEmpty()) {
        m_news->hide();
        return;
    }
    const QString summary = library::changeSummary(library::countChanges(report.changes));
    m_news->setText(
        (report.fresh ? u"Nouveautés de la base : %1"_s : u"Dernières nouveautés de la base : %1"_s).arg(summary));
    m_news->show();
}

void LibraryWiring::documentOpened(const QString &path)
{
    if (!m_memory || !m_current)
        return;
    const library::DocumentsByFile &files = m_current->files;
    auto found = files.constFind(library::documentFileKey(path));
    if (found == files.constEnd())
        found = files.constFind(canonicalKey(path));
    if (found == files.constEnd())
        return;
    const library::DocumentState &d = m_current->documents[*found];
    m_memory->noteOpened({d.code, d.ref, d.title, QDateTime::currentDateTimeUtc()});
    tell(m_memory->takeNotices());
    refreshMyDocuments();
}

void LibraryWiring::refreshMyDocuments()
{
    if (m_memory)
        m_mine->setRows(library::myDocumentColumns(),
                        m_current ? library::myDocumentRows(*m_memory, m_current->documents, m_current->codes)
                                  : library::myDocumentRows(*m_memory, {}));
}

void LibraryWiring::tell(const QStringList &notices)
{
    if (notices.isEmpty())
        return;
    const QString text = (m_notices->text().isEmpty() ? QStringList() : QStringList{m_notices->text()}).join(u'\n')
        + (m_notices->text().isEmpty() ? QString() : u"\n"_s) + notices.join(u'\n');
    m_notices->setText(text);
    m_notices->show();
    m_mine->setNotice(text);
}

void LibraryWiring::showPage(QWidget *page, const QString &caption)
{
    m_window->PageControl1->setCurrentWidget(page);
    for (QWidget *shown : {static_cast<QWidget *>(m_window->ImageRTR), static_cast<QWidget *>(m_window->ImageCat),
                           static_cast<QWidget *>(m_window->ImageAsG), static_cast<QWidget *>(m_window->ImageRch),
                           static_cast<QWidget *>(m_window->LabelEtape)})
        shown->show();
    m_window->LabelEtape->setText(caption);
}

void LibraryWiring::showMyDocuments()
{
    showPage(m_mine, u"MES DOCUMENTS"_s);
}

void LibraryWiring::showChanges()
{
    showPage(m_changes, u"NOUVEAUTÉS DE LA BASE"_s);
}

void LibraryWiring::showCard(const QString &code)
{
    if (!dmR || code.isEmpty())
        return;
    library::DocumentCard card;
    try {
        card = library::documentCard(dmR->ConnexionBD(), code);
    } catch (const DatabaseError &error) {
        showErrorBox(m_window, error.text());
        return;
    }
    if (!card.found) {
        showMessage(m_window, u"Ce document n'est plus dans la base."_s);
        return;
    }
    library::addTreePaths(card, u"Niveau Documentaire"_s, *m_window->niveauModel());
    library::addTreePaths(card, u"Phasage"_s, *m_window->phasageModel());
    library::addTreePaths(card, u"Fiches"_s, *m_window->fichesModel());
    auto open = [this](const library::DocumentCard &shown) { showDocumentLink(shown.link, m_window, OpenFailure); };
    auto favourite = [this](const library::DocumentCard &shown) {
        if (!m_memory)
            return;
        m_memory->addFavourite({shown.code, shown.ref, shown.title, QDateTime::currentDateTimeUtc()});
        tell(m_memory->takeNotices());
        refreshMyDocuments();
    };
    auto preview = [this](const library::DocumentCard &shown) { previewLink(shown.link); };
    auto *dialog = new library::DocumentCardDialog(card, open, preview,
                                                   m_memory ? library::DocumentCardDialog::Action(favourite) : nullptr,
                                                   m_memory && m_memory->isFavourite(code), m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void LibraryWiring::addCardCommand(TPersoDBGrid *grid)
{
    if (!grid)
        return;
    auto *action = new QAction(u"Fiche du document"_s, grid->contextMenu());
    grid->contextMenu()->addAction(action);
    connect(action, &QAction::triggered, this, [this, grid] {
        Dataset *rows = grid->dataSet();
        if (!rows || rows->isEmpty() || !dmR)
            return;
        QString code = rows->fieldIndex(u"CodeDoc"_s) >= 0 ? rows->asString(u"CodeDoc"_s) : QString();
        try {
            if (code.isEmpty() && rows->fieldIndex(u"LienDoc"_s) >= 0)
                code = library::codeOfLink(dmR->ConnexionBD(), rows->asString(u"LienDoc"_s));
        } catch (const DatabaseError &error) {
            showErrorBox(m_window, error.text());
            return;
        }
        showCard(code);
    });
}

void LibraryWiring::addPreviewCommand(TPersoDBGrid *grid)
{
    auto *action = new QAction(u"Aperçu"_s, grid);
    action->setShortcut(QKeySequence(Qt::Key_Space)); // shown in the menu; the key is caught below
    action->setShortcutVisibleInContextMenu(true);
    grid->contextMenu()->addAction(action);
    connect(action, &QAction::triggered, this, [this, grid] {
        const Dataset *rows = grid->dataSet();
        if (!rows || !rows->isOpen() || rows->isEmpty() || rows->fieldIndex(u"LienDoc"_s) < 0)
            return;
        previewLink(rows->asString(u"LienDoc"_s));
    });
    // As in file managers: the space bar on the grid itself (not in its
    // search box, where a space is typed), before the view's own use of it.
    grid->installEventFilter(new SpaceKey(action, grid));
}

void LibraryWiring::addDocumentCommands(QAbstractItemView *tree)
{
    const auto linkAt = [](const QModelIndex &index) { return index.data(CatalogueTreeModel::LinkRole).toString(); };
    if (auto *view = qobject_cast<CatalogueTreeView *>(tree)) {
        connect(view, &CatalogueTreeView::spacePressed, this, [this, view, linkAt] {
            const QString link = linkAt(view->currentIndex());
            if (!link.isEmpty()) // a category has nothing to show
                previewLink(link);
        });
    }
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree, linkAt](const QPoint &pos) {
        const QString link = linkAt(tree->indexAt(pos));
        if (link.isEmpty() || !dmR)
            return; // a category, not a document
        auto *menu = new QMenu(tree);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction *preview = menu->addAction(u"Aperçu"_s, this, [this, link] { previewLink(link); });
        preview->setShortcut(QKeySequence(Qt::Key_Space));
        preview->setShortcutVisibleInContextMenu(true);
        menu->addAction(u"Fiche du document"_s, this, [this, link] {
            try {
                showCard(library::codeOfLink(dmR->ConnexionBD(), link));
            } catch (const DatabaseError &error) {
                showErrorBox(m_window, error.text());
            }
        });
        menu->popup(tree->viewport()->mapToGlobal(pos));
    });
}

void LibraryWiring::previewLink(const QString &link, const QString &query)
{
    if (link.isEmpty()) {
        showMessage(m_window, u"Aucun fichier PDF n'est associé à ce document."_s);
        return;
    }
    // The same check and the same words as an opening: the reader would
    // refuse such a file too, but in its pane, less plainly.
    const QString path = documentPath(link);
    if (!insideDocumentFolder(path) || !QFileInfo(path).isFile()) {
        showMessage(m_window, missingDocumentText(OpenFailure, path));
        return;
    }
    DocumentPreviewWindow *window = DocumentPreviewWindow::open(path, m_window, query);
    if (window != m_previewWindow) {
        m_previewWindow = window;
        watchPreview(window->preview());
    }
    // Asked for again: counted again once shown, even if it was the last.
    m_previewed.remove(window->preview());
}

void LibraryWiring::watchPreview(PdfPreview *preview)
{
    connect(preview, &PdfPreview::shown, this, [this, preview] { previewShown(preview); });
    connect(preview, &QObject::destroyed, this, [this, preview] { m_previewed.remove(preview); });
}

void LibraryWiring::previewShown(PdfPreview *preview)
{
    // Once per document, not per page drawn or turned; a refused file
    // (its message shown instead) was not seen.
    const QString file = preview->file();
    if (file.isEmpty() || !preview->message().isEmpty() || m_previewed.value(preview) == file)
        return;
    m_previewed.insert(preview, file);
    documentOpened(file);
}

} // namespace kelvane
