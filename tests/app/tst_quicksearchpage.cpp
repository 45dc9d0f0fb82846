// SPDX-License-Identifier: GPL-3.0-or-later
// The quick search in the main window, on a real reference database and
// real PDFs: the header box, the results page, the preview, the opening of
// a document, the index built in the background, the catalogue filters.
#include "app/MainWindow.h"
#include "catalogues/CatalogueFilter.h"
#include "catalogues/CatalogueTreeModel.h"
#include "catalogues/CatalogueTreeView.h"
#include "data/DataModule.h"
#include "data/Dataset.h"
#include "data/DocumentOpener.h"
#include "FixtureDatabase.h"
#include "fulltext/FacetBar.h"
#include "fulltext/PdfPreview.h"
#include "fulltext/QuickSearchBox.h"
#include "fulltext/QuickSearchPage.h"
#include "grid/DatasetThreads.h"
#include "grid/DBPersoGrid.h"
#include "RecordingLauncher.h"
#include "TestPdf.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// Tests the main window's quick search end to end against a fixture reference database of three
// documents and PDFs written for the test, one of them damaged. initTestCase points XDG_CACHE_HOME
// at a temporary folder, builds the database and PDFs, creates the window with the global dmR
// module, records each labelled indexing step, and waits until the last indexProgress signal
// carries a total of 0. The test slots then share that one window, module and index, each first
// setting the page, text or focus it relies on. cleanup clears any desktop launcher a test
// installed. The two slots that need many files build their own database and cache folder, then
// point the cache back at the shared one.
std::pair<QString, QVariant> on(const char *flag)
{
    return {QString::fromUtf8(flag), true};
}

// Every node of a tree model as its path of captions.
QStringList paths(const QAbstractItemModel &model, const QModelIndex &parent = {}, const QString &prefix = {})
{
    QStringList all;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        // Each caption is appended to its parent's path, so a root "A" with a child "B" yields
        // "/A" then "/A/B": a parent always comes before its own subtree.
        const QString path = prefix + u'/' + index.data().toString();
        all << path << paths(model, index, path);
    }
    return all;
}

} // namespace

// QtTest runs the slots in the order they are declared, so indexProgressShows sees the labels left
// by initTestCase before any search changes them.
class TestQuickSearchPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    // Must stay the first test: it reads m_progress and the index label as initTestCase left them.
    void indexProgressShows();
    void typingShowsResults_data();
    void typingShowsResults();
    void typedBeforeTheDocumentsAreRead();
    void ctrlFFocusesTheBox();
    void clickShowsPreview_data();
    void clickShowsPreview();
    void enterAndDoubleClickOpen();
    void closingWhileIndexing();
    void treeFilter();
    void facetsNarrowAndWiden_data();
    void facetsNarrowAndWiden();
    void exportWritesTheNarrowedList();
    void keyboard_data();
    void keyboard();
    void partialResultsWhileIndexing();

private:
    // The page is owned by the shared window, so every call reaches the same search state across
    // tests.
    QuickSearchPage *page() { return m_arbre->quickSearchPage(); }
    // Null until the page has its documents, as typedBeforeTheDocumentsAreRead checks.
    Dataset *results() { return page()->results(); }
    QStringList references();
    void clickRow(int row);
    QStringList facetButtons();
    void clickFacet(const QString &text);

    // Must outlive the window, because XDG_CACHE_HOME points into it for the whole run and is
    // restored to it by the tests that swap it.
    QTemporaryDir m_cache;
    std::unique_ptr<testing::FixtureDatabase> m_database;
    std::unique_ptr<TArbre> m_arbre;
    std::unique_ptr<TdmR> m_module;
    QStringList m_progress; // the index state as the page showed it at each step
};

void TestQuickSearchPage::initTestCase()
{
    // The cache variable is set before any window exists, so the index is built in this empty
    // folder and not read from a previous run.
    QVERIFY(m_cache.isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
    fixtures::Referentiel referentiel = testing::baseReferentiel();
    // C1 and C3 carry "béton" in title or text, C2 carries "liant" only as a keyword, and only C3
    // has NatureDoc and AnnéeEdition values, which the facet tests count.
    referentiel.documents = {
        testing::document(u"C1"_s, u"Béton armé"_s, u"D1"_s,
                          {{u"Réfdoc"_s, u"NF EN 206"_s}, {u"LienDoc"_s, u"C1"_s}, on("NiveauDoc1")}),
        testing::document(u"C2"_s, u"Ciments courants"_s, u"D2"_s,
                          {{u"Réfdoc"_s, u"NF EN 197-1"_s}, {u"MotCles2"_s, u"liant"_s}, {u"LienDoc"_s, u"C2"_s},
                           on("NiveauDoc1")}),
        testing::document(u"C3"_s, u"Granulats"_s, u"D3"_s,
                          {{u"Réfdoc"_s, u"XP P18-545"_s}, {u"LienDoc"_s, u"C3"_s}, on("NiveauDoc1"),
                           {u"NatureDoc"_s, u"2"_s}, {u"AnnéeEdition"_s, 2012}}),
    };
    m_database = std::make_unique<testing::FixtureDatabase>(referentiel);
    QVERIFY2(m_database->ok(), qPrintable(m_database->error()));
    const QDir folder(m_database->folder());
    QVERIFY(folder.mkdir(u"doc"_s));
    // C1's only page holds "exposition"; C3's words are on its second page, so a text match there
    // points at page 2.
    QVERIFY(testing::writeTextPdf(folder.filePath(u"doc/C1.pdf"_s), {u"Classes d'exposition"_s}));
    QVERIFY(testing::writeTextPdf(folder.filePath(u"doc/C3.pdf"_s),
                                  {u"Sommaire"_s, u"Le béton des granulats courants"_s}));
    // C2 cannot be read, so any match on it comes from its fields, and the index reports one
    // ignored file.
    QVERIFY(testing::writeDamagedPdf(folder.filePath(u"doc/C2.pdf"_s)));

    m_arbre = std::make_unique<TArbre>();
    m_module = std::make_unique<TdmR>();
    // dmR is set before setDataModule and create, so both see the module through the global as
    // well as the argument.
    dmR = m_module.get();
    m_arbre->setDataModule(dmR);
    m_module->create();
    // Only steps with a nonzero total are kept, so the final signal, whose total is 0, is not
    // recorded as a progress text.
    connect(page(), &QuickSearchPage::indexProgress, this, [this](int, int total) {
        if (total > 0)
            m_progress << page()->indexLabel()->text();
    });
    // The spy is made before show, which starts indexing, so the final signal cannot be missed.
    QSignalSpy finished(page(), &QuickSearchPage::indexProgress);
    m_arbre->resize(1020, 632);
    m_arbre->show(); // builds the trees, then the index after the window shows
    QVERIFY(QTest::qWaitForWindowExposed(m_arbre.get()));
    // A last signal with total 0 marks the end of indexing; up to 60 s is allowed for it.
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && finished.last().at(1).toInt() == 0, 60000);
}

void TestQuickSearchPage::cleanupTestCase()
{
    // The window goes before the module it was given, and dmR is cleared before the module it
    // points to is freed.
    m_arbre.reset();
    dmR = nullptr;
    m_module.reset();
}

void TestQuickSearchPage::cleanup()
{
    // enterAndDoubleClickOpen installs a launcher that writes into one of its local lists;
    // clearing it here stops later tests from using that launcher once the list is gone.
    setDesktopLauncher(nullptr);
}

QStringList TestQuickSearchPage::references()
{
    QStringList shown;
    // References are read in dataset order, so comparisons also check the ranking.
    for (int row = 0; row < results()->recordCount(); ++row)
        shown << results()->plainStringAt(row, results()->fieldIndex(u"Réfdoc"_s));
    return shown;
}

void TestQuickSearchPage::clickRow(int row)
{
    TPersoDBGrid *grid = page()->grid();
    // Column 1 is clicked, in the middle of the cell, so the click lands on a real row of the
    // grid's viewport.
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

QStringList TestQuickSearchPage::facetButtons()
{
    QStringList shown;
    for (QToolButton *button : page()->facetBar()->buttons())
        shown << (button->isChecked() ? u"*"_s : QString()) + button->text();
    return shown;
}

void TestQuickSearchPage::clickFacet(const QString &text)
{
    for (QToolButton *button : page()->facetBar()->buttons()) {
        if (button->text() == text) {
            // A hidden button would still be found by its text, so visibility is checked before
            // the click.
            QVERIFY(button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    // QFAIL only leaves this helper, so callers check QTest::currentTestFailed after each call.
    QFAIL(qPrintable(u"no facet value « %1 »"_s.arg(text)));
}

void TestQuickSearchPage::indexProgressShows()
{
    QVERIFY(!m_progress.isEmpty());
    // Three PDFs were indexed, so the last progress text shows 3 / 3, including the damaged C2.
    QCOMPARE(m_progress.last(), u"Indexation des documents : 3 / 3"_s);
    // After indexing the label reports the damaged C2 as the one unreadable file.
    QCOMPARE(page()->indexLabel()->text(), u"1 fichier(s) PDF illisible(s) ignoré(s)."_s);
    QVERIFY(!page()->isIndexing());
    QCOMPARE(m_arbre->EditRechercheRapide->toolTip().contains(u"Indexation"_s), false);
}

void TestQuickSearchPage::typingShowsResults_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("references");
    QTest::addColumn<QStringList>("pages");

    // "beton" without its accent matches C1's title "Béton armé", so C1 comes first with no page,
    // then C3 through its PDF text on page 2: title matches rank before text matches.
    QTest::newRow("title first, then the text") << u"beton"_s << QStringList{u"NF EN 206"_s, u"XP P18-545"_s}
                                                << QStringList{QString(), u"2"_s};
    // Upper case still finds C2's keyword "liant", which is in no title and no readable text.
    QTest::newRow("keyword") << u"LIANT"_s << QStringList{u"NF EN 197-1"_s} << QStringList{QString()};
    QTest::newRow("text only") << u"exposition"_s << QStringList{u"NF EN 206"_s} << QStringList{u"1"_s};
    // Both words must match: C2's title has "courants" but not "granulats", so only C3 is kept;
    // the leading space is ignored and "cour" matches as a prefix.
    QTest::newRow("two words") << u" granulats cour"_s << QStringList{u"XP P18-545"_s} << QStringList{u"2"_s};
    QTest::newRow("nothing") << u"zinc"_s << QStringList{} << QStringList{};
}

void TestQuickSearchPage::typingShowsResults()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, references);
    QFETCH(QStringList, pages);
    QuickSearchBox *box = m_arbre->EditRechercheRapide;
    box->clear();
    // A different query is set first, so that the check that it is still "-" right after typing
    // proves the search waits for the pause.
    page()->search(u"-"_s); // something else before
    QTest::keyClicks(box, typed);
    // The page is shown at once, the search after the pause.
    QCOMPARE(m_arbre->PageControl1->currentIndex(), int(TArbre::RechercheRapidePage));
    QCOMPARE(page()->query(), u"-"_s);
    QTRY_COMPARE(page()->query(), typed);
    QCOMPARE(this->references(), references);
    QStringList shownPages;
    for (int row = 0; row < results()->recordCount(); ++row)
        shownPages << results()->plainStringAt(row, results()->fieldIndex(u"Page"_s));
    QCOMPARE(shownPages, pages);
    // The count label and the grid both follow the dataset's number of rows.
    QCOMPARE(page()->countLabel()->text(), u"Document(s) trouvé(s) : %1"_s.arg(references.size()));
    QCOMPARE(page()->grid()->model()->rowCount(), references.size());
}

void TestQuickSearchPage::typedBeforeTheDocumentsAreRead()
{
    // The window reads the documents once it is on screen: what was typed
    // before is answered as soon as they are there.
    QuickSearchPage early;
    early.search(u"granulats"_s);
    // Without documents the page keeps the text but has no results dataset yet.
    QVERIFY(!early.results());
    // setDocuments answers the held query at once: "granulats" finds C3 alone.
    early.setDocuments(dmR->ConnexionBD(), m_database->folder());
    QVERIFY(early.results());
    QCOMPARE(early.results()->recordCount(), 1);
    QCOMPARE(early.results()->plainStringAt(0, early.results()->fieldIndex(u"Réfdoc"_s)), u"XP P18-545"_s);
}

void TestQuickSearchPage::ctrlFFocusesTheBox()
{
    m_arbre->activateWindow();
    // Focus starts on the grid, so the box only gains it through the Ctrl+F shortcut.
    page()->grid()->setFocus();
    QTest::keyClick(m_arbre.get(), Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(m_arbre->EditRechercheRapide->hasFocus());
}

void TestQuickSearchPage::clickShowsPreview_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QString>("message");

    // Row 1 of "beton" is C3, matched in its text, so the preview opens on page 2 with marked
    // words.
    QTest::newRow("page of the first match") << u"beton"_s << 1 << u"C3.pdf"_s << 2 << true << QString();
    // Row 0 is C1, matched only in its title, so the preview shows page 1 with no marks.
    QTest::newRow("fields only: first page") << u"beton"_s << 0 << u"C1.pdf"_s << 1 << false << QString();
    QTest::newRow("accents typed") << u"béton"_s << 1 << u"C3.pdf"_s << 2 << true << QString();
    // C2 cannot be drawn, so the preview shows this message on page 1 and marks nothing.
    QTest::newRow("damaged file: a message") << u"liant"_s << 0 << u"C2.pdf"_s << 1 << false
                                             << u"Aperçu impossible de C2.pdf : structure PDF illisible."_s;
}

void TestQuickSearchPage::clickShowsPreview()
{
    QFETCH(QString, query);
    QFETCH(int, row);
    QFETCH(QString, file);
    QFETCH(int, page);
    QFETCH(bool, marked);
    QFETCH(QString, message);
    // Maximized, the preview pane is wide enough for the width check below.
    m_arbre->showMaximized();
    m_arbre->PageControl1->setCurrentIndex(TArbre::RechercheRapidePage);
    this->page()->search(query);
    // A new search leaves the preview at page 0, that is, nothing shown yet.
    QCOMPARE(this->page()->preview()->page(), 0);
    clickRow(row);
    QCOMPARE(results()->position(), row);
    PdfPreview *preview = this->page()->preview();
    QVERIFY(preview->file().endsWith(u"/doc/"_s + file));
    QCOMPARE(preview->page(), page);
    // Drawing runs in the background; the message and marks are read only once it ends, up to 20 s
    // later.
    QTRY_VERIFY_WITH_TIMEOUT(!preview->isDrawing(), 20000);
    QCOMPARE(preview->message(), message);
    QCOMPARE(!preview->marks().isEmpty(), marked);
    if (message.isEmpty()) {
        // Drawn to the pane's width, the words marked in the page's colours.
        const QPixmap shown = preview->findChild<QScrollArea *>()->widget()->grab();
        QVERIFY(shown.width() > 100);
    }
}

void TestQuickSearchPage::enterAndDoubleClickOpen()
{
    QStringList opened;
    setDesktopLauncher(std::make_unique<RecordingLauncher>(&opened));
    m_arbre->PageControl1->setCurrentIndex(TArbre::RechercheRapidePage);
    page()->search(u"beton"_s);
    clickRow(1);
    // Return opens the current row, C3, through the launcher instead of only showing it.
    QTest::keyClick(page()->grid(), Qt::Key_Return);
    QCOMPARE(opened, QStringList{documentPath(u"C3"_s)});
    // A double-click is a click, then the double-click event.
    clickRow(0);
    // The first click of the double-click only selects row 0 and opens nothing.
    QCOMPARE(opened.size(), 1);
    TPersoDBGrid *grid = page()->grid();
    const QRect cell = grid->visualRect(grid->model()->index(0, 1));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // The double-click event then opens C1, the second path recorded.
    QCOMPARE(opened, (QStringList{documentPath(u"C3"_s), documentPath(u"C1"_s)}));
    // A single click only shows it.
    clickRow(1);
    QCOMPARE(opened.size(), 2);
}

void TestQuickSearchPage::closingWhileIndexing()
{
    // Many files, a fresh index: the window goes while the indexing runs.
    QTemporaryDir cache;
    // A fresh cache folder forces a full index of the 200 files, long enough for the page to be
    // closed mid-run.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const QDir folder(m_database->folder());
    // C3's PDF, already written by initTestCase, is copied into each of the 200 files.
    const QByteArray pdf = [&] {
        QFile file(folder.filePath(u"doc/C3.pdf"_s));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(!pdf.isEmpty());
    fixtures::Referentiel referentiel = testing::baseReferentiel();
    for (int i = 0; i < 200; ++i)
        referentiel.documents.append(testing::document(u"M%1"_s.arg(i), u"Document %1"_s.arg(i), u"D1"_s,
                                                       {{u"LienDoc"_s, u"M%1"_s.arg(i)}}));
    testing::FixtureDatabase many(referentiel);
    QVERIFY2(many.ok(), qPrintable(many.error()));
    QVERIFY(QDir(many.folder()).mkdir(u"doc"_s));
    for (int i = 0; i < 200; ++i) {
        QFile file(QDir(many.folder()).filePath(u"doc/M%1.pdf"_s.arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
    }
    TdmR module;
    module.create();
    auto window = std::make_unique<QuickSearchPage>();
    window->setDocuments(module.ConnexionBD(), many.folder());
    QSignalSpy progress(window.get(), &QuickSearchPage::indexProgress);
    window->startIndexing();
    // isIndexing is true right after startIndexing returns.
    QVERIFY(window->isIndexing());
    QTRY_VERIFY(!progress.isEmpty());
    QVERIFY(window->indexLabel()->text().startsWith(u"Indexation des documents : "_s));
    window.reset(); // returns once the files being read are done
    // The shared cache folder is restored for the tests that follow.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
}

void TestQuickSearchPage::treeFilter()
{
    CatalogueTreeView *tree = m_arbre->TreeViewNiveau;
    auto *box = m_arbre->Niveau->findChild<CatalogueFilterBox *>();
    QVERIFY(box);
    // The unfiltered model gives every node, to compare with what the filter keeps.
    const QAbstractItemModel &source = *unfilteredModel(tree);
    const QStringList all = paths(source);
    QVERIFY(all.size() > 3);

    // The typed text is upper case while the caption is "Granulats", so the filter ignores case.
    QTest::keyClicks(box, u"GRANUL"_s);
    const QStringList kept = paths(*tree->model());
    QStringList matching;
    for (const QString &path : all)
        if (path.section(u'/', -1).contains(u"Granulats"_s))
            matching << path;
    // Exactly one node matches, so the expected list is that node and its ancestors.
    QCOMPARE(matching.size(), 1);
    // The matching document with every ancestor, and nothing else.
    QStringList expected;
    // Each pass drops the last caption: "/A/B/Granulats", then "/A/B", then "/A", then "" which
    // ends the loop, giving the ancestors from the root down.
    for (QString path = matching.first(); !path.isEmpty(); path = path.section(u'/', 0, -2))
        expected.prepend(path);
    QVERIFY(expected.size() >= 2);
    QCOMPARE(kept, expected);
    // The filter expands the tree so the match is shown.
    QVERIFY(tree->isExpanded(tree->model()->index(0, 0)));

    box->clear();
    // An empty box brings back every node in the same order.
    QCOMPARE(paths(*tree->model()), all);
}

void TestQuickSearchPage::facetsNarrowAndWiden_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("references");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QStringList>("buttons");

    // For "beton", C1 and C3 each add one to a nature value and one to a decade value, C3's 2012
    // giving 2010–2019.
    const QStringList both{u"Normalisation (1)"_s, u"Réglementation (1)"_s, u"2010–2019 (1)"_s, u"2000–2009 (1)"_s};
    QTest::newRow("counts of every result") << u"beton"_s << QStringList{}
                                            << QStringList{u"NF EN 206"_s, u"XP P18-545"_s}
                                            << u"Document(s) trouvé(s) : 2"_s << both;
    // Choosing C3's nature keeps C3 alone; the count becomes "1 sur 2" and only C3's decade is
    // left, while both nature buttons stay.
    QTest::newRow("a nature narrows the list and the decades")
        << u"beton"_s << QStringList{u"Normalisation (1)"_s} << QStringList{u"XP P18-545"_s}
        << u"Document(s) trouvé(s) : 1 sur 2"_s
        << QStringList{u"*Normalisation (1)"_s, u"Réglementation (1)"_s, u"2010–2019 (1)"_s};
    // The second click is on the checked button, written with "*", and undoes the choice.
    QTest::newRow("clicked again: widened") << u"beton"_s
                                            << QStringList{u"Normalisation (1)"_s, u"*Normalisation (1)"_s}
                                            << QStringList{u"NF EN 206"_s, u"XP P18-545"_s}
                                            << u"Document(s) trouvé(s) : 2"_s << both;
    QTest::newRow("a decade") << u"beton"_s << QStringList{u"2000–2009 (1)"_s} << QStringList{u"NF EN 206"_s}
                              << u"Document(s) trouvé(s) : 1 sur 2"_s
                              << QStringList{u"Réglementation (1)"_s, u"2010–2019 (1)"_s, u"*2000–2009 (1)"_s};
    // Only the values of the one result get a button.
    QTest::newRow("one result: its values only") << u"liant"_s << QStringList{}
                                                 << QStringList{u"NF EN 197-1"_s} << u"Document(s) trouvé(s) : 1"_s
                                                 << QStringList{u"Réglementation (1)"_s, u"2000–2009 (1)"_s};
    QTest::newRow("no result: no facet") << u"zinc"_s << QStringList{} << QStringList{}
                                         << u"Document(s) trouvé(s) : 0"_s << QStringList{};
}

void TestQuickSearchPage::facetsNarrowAndWiden()
{
    QFETCH(QString, query);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, references);
    QFETCH(QString, count);
    QFETCH(QStringList, buttons);
    m_arbre->PageControl1->setCurrentIndex(TArbre::RechercheRapidePage);
    page()->search(u"-"_s);
    // A search for "-" comes first, so this query is new text and no facet stays chosen from the
    // row before.
    page()->search(query); // a new text: nothing chosen
    for (const QString &click : clicks) {
        // The "*" only notes that the button should be checked; the button text has no star.
        clickFacet(click.startsWith(u'*') ? click.mid(1) : click);
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(this->references(), references);
    QCOMPARE(page()->grid()->model()->rowCount(), references.size());
    QCOMPARE(page()->countLabel()->text(), count);
    QCOMPARE(facetButtons(), buttons);
    QCOMPARE(page()->facetBar()->isVisible(), !buttons.isEmpty());
    // The same words again keep the choice; other words drop it.
    page()->search(query);
    QCOMPARE(this->references(), references);
    page()->search(query + u" "_s);
    QCOMPARE(page()->facets().hasChoices(), false);
}

void TestQuickSearchPage::exportWritesTheNarrowedList()
{
    m_arbre->PageControl1->setCurrentIndex(TArbre::RechercheRapidePage);
    // "courants" matches C2's title and C3's text.
    page()->search(u"courants"_s);
    QCOMPARE(references(), (QStringList{u"NF EN 197-1"_s, u"XP P18-545"_s}));
    // The decade narrows the list to C3, and the export must hold C3 only.
    clickFacet(u"2010–2019 (1)"_s);
    QTemporaryDir out;
    const QString path = out.filePath(u"rapide.csv"_s);
    page()->grid()->exportToFile(path);
    // The export runs in a dataset thread, so the file is read only once no thread is running.
    QTRY_COMPARE(TDataSetThread::runningCount(), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // A title line, one document, the empty end.
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines.at(1).contains("XP P18-545"), lines.at(1).constData());
    // C2, removed by the facet, is on no line of the file.
    QVERIFY(!lines.join().contains("NF EN 197-1"));
}

void TestQuickSearchPage::keyboard_data()
{
    QTest::addColumn<int>("from");       // the page shown before typing
    QTest::addColumn<QList<int>>("keys"); // after "beton" typed in the box
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("focus"); // "box" or "list"
    QTest::addColumn<QString>("text");  // left in the box
    QTest::addColumn<int>("row");       // the list's current row, -1 when empty

    // The keys are kept as int so they fit a QList<int> column, then turned back into Qt::Key when
    // sent.
    const int down = Qt::Key_Down, up = Qt::Key_Up, escape = Qt::Key_Escape;
    const int quick = TArbre::RechercheRapidePage;
    // One Escape empties the box and the list but stays on the quick search page.
    QTest::newRow("Escape empties the box and the list")
        << int(TArbre::CataloguesPage) << QList<int>{escape} << quick << u"box"_s << QString() << -1;
    // The second Escape returns to the page shown before typing, so the two starting pages give
    // two rows.
    QTest::newRow("a second Escape goes back to the catalogues")
        << int(TArbre::CataloguesPage) << QList<int>{escape, escape} << int(TArbre::CataloguesPage) << u"box"_s
        << QString() << -1;
    QTest::newRow("a second Escape goes back home")
        << int(TArbre::PrincipalePage) << QList<int>{escape, escape} << int(TArbre::PrincipalePage) << u"box"_s
        << QString() << -1;
    QTest::newRow("Down moves into the list") << int(TArbre::CataloguesPage) << QList<int>{down} << quick
                                              << u"list"_s << u"beton"_s << 0;
    QTest::newRow("Down, Down: the second row") << int(TArbre::CataloguesPage) << QList<int>{down, down} << quick
                                                << u"list"_s << u"beton"_s << 1;
    QTest::newRow("Up on the second row stays in the list")
        << int(TArbre::CataloguesPage) << QList<int>{down, down, up} << quick << u"list"_s << u"beton"_s << 0;
    // Up from the first row moves focus back to the box and keeps the text and row 0.
    QTest::newRow("Up from the first row returns to the box")
        << int(TArbre::CataloguesPage) << QList<int>{down, up} << quick << u"box"_s << u"beton"_s << 0;
    QTest::newRow("back in the box, Escape empties it")
        << int(TArbre::CataloguesPage) << QList<int>{down, up, escape} << quick << u"box"_s << QString() << -1;
}

void TestQuickSearchPage::keyboard()
{
    QFETCH(int, from);
    QFETCH(QList<int>, keys);
    QFETCH(int, page);
    QFETCH(QString, focus);
    QFETCH(QString, text);
    QFETCH(int, row);
    QuickSearchBox *box = m_arbre->EditRechercheRapide;
    m_arbre->activateWindow();
    box->clear();
    // Label7Click shows the catalogues page; ImageRTRClick is used for the other starting page,
    // and the next check makes sure the right one is shown.
    if (from == TArbre::CataloguesPage)
        m_arbre->Label7Click(nullptr);
    else
        m_arbre->ImageRTRClick(nullptr);
    QCOMPARE(m_arbre->PageControl1->currentIndex(), from);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClicks(box, u"beton"_s);
    QTRY_COMPARE(this->page()->query(), u"beton"_s);
    for (const int key : keys)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(m_arbre->PageControl1->currentIndex(), page);
    QWidget *expected = focus == u"box"_s ? static_cast<QWidget *>(box) : this->page()->grid();
    QTRY_COMPARE(QApplication::focusWidget(), expected);
    QCOMPARE(box->text(), text);
    // An emptied box empties the list at once, without the pause.
    QCOMPARE(this->page()->query(), text);
    // An empty dataset gives -1, so rows emptied by Escape compare equal to the data row.
    QCOMPARE(results()->isEmpty() ? -1 : results()->position(), row);
    if (page == TArbre::CataloguesPage)
        QCOMPARE(m_arbre->LabelEtape->text(), u"CATALOGUES"_s);
    if (page == TArbre::PrincipalePage)
        QVERIFY(m_arbre->LabelEtape->isHidden());
}

void TestQuickSearchPage::partialResultsWhileIndexing()
{
    // Many files, a fresh index, a search typed before it is built: the text
    // of the PDFs comes into the list as the index fills, under the line
    // that says so, and the document the user is on stays current.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    // 120 files make indexing take long enough for several partial refreshes.
    const int files = 120;
    fixtures::Referentiel referentiel = testing::baseReferentiel();
    // GA, GB and GC match "granulats" by title and have no PDF, so they are found before any text
    // is indexed.
    for (const QString &code : {u"GA"_s, u"GB"_s, u"GC"_s})
        referentiel.documents.append(testing::document(code, u"Granulats légers "_s + code, u"D1"_s));
    // Codes are padded to three digits: 7 gives "M007".
    const auto code = [](int i) { return u"M%1"_s.arg(i, 3, 10, QChar(u'0')); };
    for (int i = 0; i < files; ++i)
        referentiel.documents.append(testing::document(code(i), u"Document %1"_s.arg(i), u"D1"_s));
    testing::FixtureDatabase many(referentiel);
    QVERIFY2(many.ok(), qPrintable(many.error()));
    QVERIFY(QDir(many.folder()).mkdir(u"doc"_s));
    for (int i = 0; i < files; ++i) {
        QVERIFY(testing::writeTextPdf(QDir(many.folder()).filePath(u"doc/%1.pdf"_s.arg(code(i))),
                                      {u"Sommaire"_s, u"Granulats pour béton, partie %1"_s.arg(i)}));
    }
    TdmR module;
    module.create();
    QuickSearchPage quick;
    quick.setDocuments(module.ConnexionBD(), many.folder());
    quick.search(u"granulats"_s);
    // Only the three titles match before indexing, and the partial line stays hidden.
    QCOMPARE(quick.results()->recordCount(), 3); // the titles, before any text
    QVERIFY(quick.partialLabel()->isHidden());
    // The last row, GC, is made current, to check it stays current through every refresh.
    quick.results()->last();
    const QString picked = quick.results()->asString(u"LienDoc"_s); // the document's code
    QCOMPARE(picked, u"GC"_s);

    QStringList partial;
    // For each progress step with a nonzero total, the partial line's text is recorded, or an
    // empty text when it is hidden.
    connect(&quick, &QuickSearchPage::indexProgress, this, [&](int, int total) {
        if (total > 0)
            partial << (quick.partialLabel()->isHidden() ? QString() : quick.partialLabel()->text());
    });
    // Each rowsReset is one refresh of the list as the index fills.
    QSignalSpy refreshed(quick.results(), &Dataset::rowsReset);
    QSignalSpy progress(&quick, &QuickSearchPage::indexProgress);
    QElapsedTimer elapsed;
    elapsed.start();
    quick.startIndexing();
    // The final signal, with total 0, marks the end; up to 120 s is allowed.
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(1).toInt() == 0, 120000);
    const qint64 seconds = elapsed.elapsed() / 1000;

    // Every one of the 120 PDFs now matches through its text, added to the 3 titles.
    QCOMPARE(quick.results()->recordCount(), files + 3);
    // The refreshes keep GC as the current record.
    QCOMPARE(quick.results()->asString(u"LienDoc"_s), picked);
    QVERIFY(quick.partialLabel()->isHidden());
    // Every progress signal but the final one is recorded, so there is one entry fewer than
    // signals.
    QCOMPARE(partial.size(), progress.size() - 1);
    const QRegularExpression line(u"^Résultats partiels : indexation (\\d+) / %1$"_s.arg(files));
    for (const QString &text : std::as_const(partial))
        QVERIFY2(line.match(text).hasMatch(), qPrintable(text));
    // The last step reports all files: 120 / 120.
    QCOMPARE(partial.last(), u"Résultats partiels : indexation %1 / %1"_s.arg(files));
    // A refresh is a close and an open of the list: at most one a second,
    // and the one at the end.
    QVERIFY2(refreshed.size() <= 2 * (seconds + 2), qPrintable(u"%1 in %2 s"_s.arg(refreshed.size()).arg(seconds)));
    // The shared cache folder is restored for later tests.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
}

QTEST_MAIN(TestQuickSearchPage)
#include "tst_quicksearchpage.moc"
