// SPDX-License-Identifier: GPL-3.0-or-later
// « Aperçu » where a list or tree has no preview pane, in the real main
// window on a real Jet 4 database and real PDFs: the menu command and the
// space bar open the preview window on the right file and never the desktop
// viewer; clicks keep their meaning; a preview counts as recent in the
// user's files; « Mes documents » and « Nouveautés » reached and shown.
#include "app/DocumentPreviewWindow.h"
#include "app/LibraryWiring.h"
#include "app/MainWindow.h"
#include "BoxAnswerer.h"
#include "catalogues/CatalogueTabs.h"
#include "catalogues/CatalogueTreeModel.h"
#include "catalogues/CatalogueTreeView.h"
#include "data/DataModule.h"
#include "data/Dataset.h"
#include "data/DocumentOpener.h"
#include "FixtureDatabase.h"
#include "fulltext/PdfPreview.h"
#include "fulltext/QuickSearchPage.h"
#include "grid/DBPersoGrid.h"
#include "library/ChangeHistory.h"
#include "library/DocumentCardDialog.h"
#include "library/DocumentMemory.h"
#include "library/LibraryPaths.h"
#include "library/MyDocuments.h"
#include "library/RowsPage.h"
#include "RecordingLauncher.h"
#include "search/SearchPage.h"
#include "TestPdf.h"
#include "widgets/ClickLabel.h"
#include "widgets/ShowDocument.h"

#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

std::pair<QString, QVariant> on(const char *flag)
{
    return {QString::fromUtf8(flag), true};
}

QModelIndex findLink(const QAbstractItemModel &model, const QString &link, const QModelIndex &parent = {})
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.data(CatalogueTreeModel::LinkRole).toString() == link)
            return index;
        if (const QModelIndex inside = findLink(model, link, index); inside.isValid())
            return inside;
    }
    return {};
}

const QString Missing = u" accès réseau non autorisé ou fichier inexistant"_s;

} // namespace

class TestLibraryPreview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void pagesInTheWindow();
    void withdrawnGreyed();
    void previewFromAGrid_data();
    void previewFromAGrid();
    void previewFromATree_data();
    void previewFromATree();
    void oneWindowReused();
    void missingFile();
    void clicksKeepTheirMeaning();
    void criteriaResults();
    void previewFromTheCard();
    void previewCountsAsRecent();

private:
    library::RowsPage *mine() { return m_arbre->library()->myDocumentsPage(); }
    library::RowsPage *changes() { return m_arbre->library()->changesPage(); }
    DocumentPreviewWindow *previewWindow() { return m_arbre->findChild<DocumentPreviewWindow *>(); }
    int rowOf(library::RowsPage *page, const QString &code);
    void selectRow(library::RowsPage *page, const QString &code);
    QModelIndex treeNode(const QString &link);
    void verifyPreviewOf(const QString &file);

    QTemporaryDir m_cache;
    QTemporaryDir m_data;
    QStringList m_opened; // what the desktop was asked to open
    std::unique_ptr<testing::FixtureDatabase> m_database;
    std::unique_ptr<TArbre> m_arbre;
    std::unique_ptr<TdmR> m_module;
};

void TestLibraryPreview::initTestCase()
{
    QVERIFY(m_cache.isValid());
    QVERIFY(m_data.isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
    fixtures::Referentiel referentiel = testing::baseReferentiel();
    referentiel.documents = {
        testing::document(u"P1"_s, u"Béton armé"_s, u"D1"_s,
                          {{u"Réfdoc"_s, u"NF EN 206"_s}, {u"LienDoc"_s, u"P1"_s}, on("NiveauDoc1")}),
        testing::document(u"P2"_s, u"Ciments courants"_s, u"D2"_s,
                          {{u"Réfdoc"_s, u"NF EN 197-1"_s}, {u"LienDoc"_s, u"P2"_s}, on("NiveauDoc1")}),
        testing::document(u"P3"_s, u"Granulats"_s, u"D3"_s,
                          {{u"Réfdoc"_s, u"XP P18-545"_s}, {u"LienDoc"_s, u"P3"_s}, on("NiveauDoc1")}),
    };
    m_database = std::make_unique<testing::FixtureDatabase>(referentiel);
    QVERIFY2(m_database->ok(), qPrintable(m_database->error()));
    const QDir folder(m_database->folder());
    QVERIFY(folder.mkdir(u"doc"_s));
    QVERIFY(testing::writeTextPdf(folder.filePath(u"doc/P1.pdf"_s), {u"Classes d'exposition"_s, u"Enrobage"_s}));
    QVERIFY(testing::writeTextPdf(folder.filePath(u"doc/P3.pdf"_s), {u"Granulats courants"_s}));
    // P2's PDF is missing.

    // What the user's files held before this run: a document since
    // withdrawn among the recent ones, and an earlier version of the
    // reference that still had it.
    const QString store = library::referenceStore(QDir::currentPath());
    library::DocumentMemory before(store);
    before.load();
    before.noteOpened({u"GONE"_s, u"DTU 13.3"_s, u"Dallages"_s, QDateTime::currentDateTimeUtc()});
    QVERIFY(before.takeNotices().isEmpty());
    const library::DocumentStates earlier{{u"GONE"_s, u"DTU 13.3"_s, u"Dallages"_s, {}, {}, u"GONE"_s, {}}};
    QVERIFY(library::recordOpening(store, earlier).notices.isEmpty());

    setDesktopLauncher(std::make_unique<RecordingLauncher>(&m_opened));
    m_arbre = std::make_unique<TArbre>();
    m_module = std::make_unique<TdmR>();
    dmR = m_module.get();
    m_arbre->setDataModule(dmR);
    m_module->create();
    m_arbre->resize(1020, 632);
    m_arbre->show();
    m_arbre->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_arbre.get()));
    // The memory is read and the reference compared once the window shows.
    QTRY_VERIFY_WITH_TIMEOUT(changes()->dataset() && changes()->dataset()->recordCount() > 0, 30000);
    QTRY_VERIFY(mine()->dataset() && mine()->dataset()->recordCount() == 1);
}

void TestLibraryPreview::cleanupTestCase()
{
    m_arbre.reset();
    dmR = nullptr;
    m_module.reset();
    setDesktopLauncher(nullptr);
}

void TestLibraryPreview::cleanup()
{
    if (DocumentPreviewWindow *window = previewWindow()) {
        window->close();
        QTRY_VERIFY(!previewWindow());
    }
    m_opened.clear();
}

int TestLibraryPreview::rowOf(library::RowsPage *page, const QString &code)
{
    const Dataset *rows = page->dataset();
    const int field = rows->fieldIndex(u"CodeDoc"_s);
    for (int row = 0; row < rows->recordCount(); ++row) {
        if (rows->plainStringAt(row, field) == code)
            return row;
    }
    return -1;
}

void TestLibraryPreview::selectRow(library::RowsPage *page, const QString &code)
{
    const int row = rowOf(page, code);
    QVERIFY2(row >= 0, qPrintable(code));
    page->dataset()->setPosition(row);
    // The preview window, closed, leaves no window active on this platform.
    m_arbre->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_arbre.get()));
    page->grid()->setFocus();
    QTRY_VERIFY(page->grid()->hasFocus());
}

QModelIndex TestLibraryPreview::treeNode(const QString &link)
{
    CatalogueTreeView *tree = m_arbre->TreeViewNiveau;
    const QModelIndex node = findLink(*tree->model(), link);
    if (node.isValid()) {
        tree->scrollTo(node);
        tree->setCurrentIndex(node);
    }
    return node;
}

// The preview window shows file's first page, and the desktop was asked
// for nothing.
void TestLibraryPreview::verifyPreviewOf(const QString &file)
{
    QTRY_VERIFY(previewWindow());
    DocumentPreviewWindow *window = previewWindow();
    QVERIFY(window->isVisible());
    QCOMPARE(window->preview()->file(), documentFolderPath(file));
    QTRY_VERIFY_WITH_TIMEOUT(!window->preview()->isDrawing(), 20000);
    QCOMPARE(window->preview()->message(), QString());
    QCOMPARE(window->preview()->page(), 1);
    QCOMPARE(m_opened, QStringList());
    // Drawn for the pane's width once the window showed, not for the
    // hidden window's first guess.
    auto *area = window->findChild<QScrollArea *>(u"PdfPreviewPage"_s);
    QVERIFY(area && area->widget());
    QTRY_VERIFY2(area->widget()->width() >= area->viewport()->width() * 3 / 4,
                 qPrintable(u"%1 / %2"_s.arg(area->widget()->width()).arg(area->viewport()->width())));
}

void TestLibraryPreview::pagesInTheWindow()
{
    m_arbre->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_arbre.get()));
    auto *pages = m_arbre->PageControl1;
    pages->setCurrentWidget(m_arbre->Principale);
    QTest::keyClick(m_arbre.get(), Qt::Key_4, Qt::ControlModifier);
    QCOMPARE(pages->currentWidget(), mine());
    QCOMPARE(m_arbre->LabelEtape->text(), u"MES DOCUMENTS"_s);

    pages->setCurrentWidget(m_arbre->Principale);
    auto *entry = m_arbre->findChild<ClickLabel *>(u"LabelMesDocuments"_s);
    QVERIFY(entry && entry->isVisible());
    QTest::mouseClick(entry, Qt::LeftButton);
    QCOMPARE(pages->currentWidget(), mine());
    QVERIFY(mine()->grid()->isVisible());
    QCOMPARE(mine()->grid()->model()->rowCount(), 1);

    pages->setCurrentWidget(m_arbre->Principale);
    ClickLabel *news = m_arbre->library()->newsLabel();
    QVERIFY(news->isVisible());
    QVERIFY2(news->text().contains(u"1 retiré"_s), qPrintable(news->text()));
    QTest::mouseClick(news, Qt::LeftButton);
    QCOMPARE(pages->currentWidget(), changes());
    QCOMPARE(m_arbre->LabelEtape->text(), u"NOUVEAUTÉS DE LA BASE"_s);
    QCOMPARE(changes()->grid()->model()->rowCount(), 4); // three new, one withdrawn
}

void TestLibraryPreview::withdrawnGreyed()
{
    struct Case {
        library::RowsPage *page;
        QString field;
        QString value;
    };
    for (const Case &c : {Case{mine(), u"État"_s, library::withdrawnState()},
                          Case{changes(), u"Changement"_s, library::changeLabel(library::ChangeKind::Withdrawn)}}) {
        const Dataset *rows = c.page->dataset();
        const int gone = rowOf(c.page, u"GONE"_s);
        QVERIFY2(gone >= 0, qPrintable(c.page->objectName()));
        QCOMPARE(rows->plainStringAt(gone, rows->fieldIndex(c.field)), c.value);
        for (int row = 0; row < rows->recordCount(); ++row)
            QCOMPARE(c.page->isGreyed(row), row == gone);
    }
    // Drawn so: the text of the withdrawn row in grey, another row's not.
    m_arbre->PageControl1->setCurrentWidget(changes());
    TPersoDBGrid *grid = changes()->grid();
    changes()->dataset()->setPosition(rowOf(changes(), u"P2"_s)); // the current cell has its own colours
    const int gone = rowOf(changes(), u"GONE"_s);
    const int other = rowOf(changes(), u"P1"_s);
    const QImage shot = grid->viewport()->grab().toImage();
    const auto darkest = [&](int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, grid->horizontalHeader()->logicalIndexAt(40)));
        int least = 255;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                least = qMin(least,
                             qGray(shot.pixel(x * shot.width() / grid->viewport()->width(),
                                              y * shot.height() / grid->viewport()->height())));
        return least;
    };
    QVERIFY2(darkest(gone) >= 100, qPrintable(QString::number(darkest(gone))));
    QVERIFY2(darkest(other) < 100, qPrintable(QString::number(darkest(other))));
}

void TestLibraryPreview::previewFromAGrid_data()
{
    QTest::addColumn<bool>("space");
    QTest::newRow("menu") << false;
    QTest::newRow("space bar") << true;
}

void TestLibraryPreview::previewFromAGrid()
{
    QFETCH(bool, space);
    m_arbre->library()->showChanges();
    selectRow(changes(), u"P1"_s);
    if (QTest::currentTestFailed())
        return;
    if (space) {
        QTest::keyClick(changes()->grid(), Qt::Key_Space);
    } else {
        QAction *preview = nullptr;
        for (QAction *action : changes()->grid()->contextMenu()->actions())
            if (action->text() == u"Aperçu"_s)
                preview = action;
        QVERIFY(preview);
        preview->trigger();
    }
    verifyPreviewOf(u"P1.pdf"_s);
}

void TestLibraryPreview::previewFromATree_data()
{
    QTest::addColumn<bool>("space");
    QTest::newRow("menu") << false;
    QTest::newRow("space bar") << true;
}

void TestLibraryPreview::previewFromATree()
{
    QFETCH(bool, space);
    m_arbre->Label7Click(nullptr);
    CatalogueTreeView *tree = m_arbre->TreeViewNiveau;
    m_arbre->PageControl3->setCurrentWidget(m_arbre->Niveau);
    QTRY_VERIFY(tree->isVisible());
    const QModelIndex node = treeNode(u"P3"_s);
    QVERIFY(node.isValid());
    if (space) {
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Space);
    } else {
        Q_EMIT tree->customContextMenuRequested(tree->visualRect(node).center());
        auto *menu = tree->findChild<QMenu *>();
        QVERIFY(menu);
        QStringList commands;
        for (QAction *action : menu->actions())
            commands << action->text();
        QCOMPARE(commands, (QStringList{u"Aperçu"_s, u"Fiche du document"_s}));
        menu->actions().constFirst()->trigger();
        menu->close();
    }
    verifyPreviewOf(u"P3.pdf"_s);
    QCOMPARE(tree->currentIndex(), node); // the space bar did not move in the tree
}

void TestLibraryPreview::oneWindowReused()
{
    m_arbre->library()->previewLink(u"P1"_s);
    verifyPreviewOf(u"P1.pdf"_s);
    DocumentPreviewWindow *first = previewWindow();
    m_arbre->library()->previewLink(u"P3"_s, u"courants"_s);
    QCOMPARE(m_arbre->findChildren<DocumentPreviewWindow *>().size(), 1);
    QCOMPARE(previewWindow(), first);
    QCOMPARE(first->preview()->file(), documentFolderPath(u"P3.pdf"_s));
    QCOMPARE(first->windowTitle(), u"Aperçu — P3.pdf"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!first->preview()->isDrawing(), 20000);
    QCOMPARE(first->preview()->marks().size(), 1); // at the match of the words looked for
}

void TestLibraryPreview::missingFile()
{
    m_arbre->Label7Click(nullptr);
    m_arbre->PageControl3->setCurrentWidget(m_arbre->Niveau);
    CatalogueTreeView *tree = m_arbre->TreeViewNiveau;
    QVERIFY(treeNode(u"P2"_s).isValid());
    tree->setFocus();
    BoxAnswerer answerer;
    QTest::keyClick(tree, Qt::Key_Space);
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().text, missingDocumentText(Missing, documentFolderPath(u"P2.pdf"_s)));
    QVERIFY(!previewWindow());
    QCOMPARE(m_opened, QStringList());
}

void TestLibraryPreview::clicksKeepTheirMeaning()
{
    // A click in a tree selects; a double-click opens on the desktop.
    m_arbre->Label7Click(nullptr);
    m_arbre->PageControl3->setCurrentWidget(m_arbre->Niveau);
    CatalogueTreeView *tree = m_arbre->TreeViewNiveau;
    const QModelIndex node = treeNode(u"P1"_s);
    QVERIFY(node.isValid());
    const QPoint at = tree->visualRect(node).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(m_opened, QStringList());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(m_opened, QStringList{documentFolderPath(u"P1.pdf"_s)});
    QVERIFY(!previewWindow());

    // The same in « Nouveautés ».
    m_opened.clear();
    m_arbre->library()->showChanges();
    TPersoDBGrid *grid = changes()->grid();
    const QRect cell = grid->visualRect(grid->model()->index(rowOf(changes(), u"P3"_s), 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(m_opened, QStringList());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(m_opened, QStringList{documentFolderPath(u"P3.pdf"_s)});
    QVERIFY(!previewWindow());
}

// The criteria search's results, where one click on a row opens its PDF:
// the space bar previews it instead, the click still opens.
void TestLibraryPreview::criteriaResults()
{
    m_arbre->Label2Click(nullptr);
    SearchPage *search = m_arbre->searchPage();
    search->Button6Click(); // no criteria: every document
    TPersoDBGrid *grid = search->PersoDBGrid2;
    Dataset *rows = grid->dataSet();
    QTRY_VERIFY(rows && rows->isOpen() && rows->recordCount() == 3);
    const int link = rows->fieldIndex(u"LienDoc"_s);
    int p3 = 0;
    while (p3 < rows->recordCount() && rows->plainStringAt(p3, link) != u"P3"_s)
        ++p3;
    QVERIFY(p3 < rows->recordCount());
    rows->setPosition(p3);
    m_arbre->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_arbre.get()));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Space);
    verifyPreviewOf(u"P3.pdf"_s);
    if (QTest::currentTestFailed())
        return;
    previewWindow()->close();
    QTRY_VERIFY(!previewWindow());

    const QRect cell = grid->visualRect(grid->model()->index(p3, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(m_opened, QStringList{documentFolderPath(u"P3.pdf"_s)});
    QVERIFY(!previewWindow());
}

void TestLibraryPreview::previewFromTheCard()
{
    m_arbre->library()->showCard(u"P1"_s);
    auto *card = m_arbre->findChild<library::DocumentCardDialog *>();
    QVERIFY(card);
    QVERIFY(card->previewButton());
    card->previewButton()->click();
    verifyPreviewOf(u"P1.pdf"_s);
    card->close();
}

void TestLibraryPreview::previewCountsAsRecent()
{
    // P3 opened on the desktop, then P1 previewed and its page turned:
    // P1 first, once, then P3; the withdrawn one kept after them.
    m_arbre->library()->showChanges();
    selectRow(changes(), u"P3"_s);
    if (QTest::currentTestFailed())
        return;
    QTest::keyClick(changes()->grid(), Qt::Key_Return);
    QCOMPARE(m_opened, QStringList{documentFolderPath(u"P3.pdf"_s)});
    m_opened.clear();
    m_arbre->library()->previewLink(u"P1"_s);
    verifyPreviewOf(u"P1.pdf"_s);
    if (QTest::currentTestFailed())
        return;
    auto *next = previewWindow()->findChild<QPushButton *>();
    for (QPushButton *button : previewWindow()->findChildren<QPushButton *>())
        if (button->text() == u"Page &suivante"_s)
            next = button;
    QVERIFY(next->isEnabled());
    next->click();
    QTRY_COMPARE(previewWindow()->preview()->page(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!previewWindow()->preview()->isDrawing(), 20000);

    library::DocumentMemory again(library::referenceStore(QDir::currentPath()));
    again.load();
    QCOMPARE(again.takeNotices(), QStringList());
    QStringList codes;
    for (const library::RememberedDocument &recent : again.recent())
        codes << recent.code;
    QCOMPARE(codes.mid(0, 3), (QStringList{u"P1"_s, u"P3"_s, u"GONE"_s}));
    QCOMPARE(codes.count(u"P1"_s), 1);
    // Shown on the page too.
    QCOMPARE(rowOf(mine(), u"P1"_s), 0);

    // The quick search's own pane names the file by its absolute path: a
    // document it shows counts as well.
    PdfPreview *pane = m_arbre->quickSearchPage()->preview();
    pane->showDocument(QDir::current().absoluteFilePath(u"doc/P3.pdf"_s), u"courants"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!pane->isDrawing() && pane->page() > 0, 20000);
    QCOMPARE(pane->message(), QString());
    library::DocumentMemory last(library::referenceStore(QDir::currentPath()));
    last.load();
    QVERIFY(!last.recent().isEmpty());
    QCOMPARE(last.recent().constFirst().code, u"P3"_s);
}

QTEST_MAIN(TestLibraryPreview)
#include "tst_librarypreview.moc"
