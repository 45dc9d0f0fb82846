// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start with its long work on other threads: the terms dialog
// answers while the reader is still reading (a stand-in holds the real one
// back until the test lets it go), the trees the worker hands over are those
// a build on the window's thread makes, the window closed at any moment of
// the set-up ends at once, and words typed before the quick search is ready
// are searched once it is.
#include "app/MainWindow.h"
#include "app/Session.h"
#include "app/Termination.h"
#include "app/TermsDialog.h"
#include "catalogues/CatalogueBuilder.h"
#include "catalogues/CatalogueTreeModel.h"
#include "data/DataModule.h"
#include "data/Dataset.h"
#include "data/StartupCache.h"
#include "FixtureDatabase.h"
#include "fulltext/Document.h"
#include "fulltext/QuickSearch.h"
#include "fulltext/QuickSearchBox.h"
#include "fulltext/QuickSearchPage.h"
#include "fulltext/TextIndex.h"
#include "Generated.h"
#include "ModalCatcher.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QtTest>

#include <array>
#include <memory>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// Every node of a tree: its depth-first caption, then each node's link.
QString dump(const CatalogueTreeModel &tree)
{
    QString links;
    for (TreeNode node = 0; node < tree.nodeCount(); ++node)
        links += tree.link(node) + u'\n';
    return tree.outline() + u"--\n"_s + links;
}

using TreeDumps = std::array<QString, 3>; // niveau, phasage, fiches

// The trees as the builders make them on this thread, as before the worker.
TreeDumps buildHere()
{
    TdmR module;
    module.create();
    CatalogueTreeModel niveau, phasage, fiches;
    CatalogueBuilder builder(module, &niveau, &phasage, &fiches);
    builder.cataloguePhasage1niv();
    builder.CatalogueNiveau1niv();
    builder.CatalogueFiches1niv();
    module.waitForStartupCache();
    return {dump(niveau), dump(phasage), dump(fiches)};
}

TreeDumps shownTrees()
{
    return {dump(*Arbre->niveauModel()), dump(*Arbre->phasageModel()), dump(*Arbre->fichesModel())};
}

// Lets the reader stand-in read the database of the working directory.
void releaseReader()
{
    QFile go(u"Referentiel.mdb.go"_s);
    QVERIFY(go.open(QIODevice::WriteOnly));
}

void holdReader()
{
    QFile::remove(u"Referentiel.mdb.go"_s);
}

void accept()
{
    Splashs->CheckBox1->setChecked(true);
    Splashs->BitBtn1->click();
}

} // namespace

class TestStartupWork : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void termsAnswerWhileTheReaderReads();
    void treesAsBuiltOnTheWindowThread_data();
    void treesAsBuiltOnTheWindowThread();
    void closingDuringSetUp_data();
    void closingDuringSetUp();
    void wordsTypedBeforeTheQuickSearchIsReady();

private:
    std::unique_ptr<testing::FixtureDatabase> m_database;
    QString m_savedCwd;
    TreeDumps m_expected;
};

void TestStartupWork::initTestCase()
{
    m_savedCwd = QDir::currentPath();
    // Large enough that the quick search's set-up takes a while; every tree
    // gets chapters, building parts and documents listed more than once.
    m_database = std::make_unique<testing::FixtureDatabase>(fixtures::generated(20000, 7));
    QVERIFY2(m_database->ok(), qPrintable(m_database->error()));
    releaseReader();
    m_expected = buildHere();
    for (const QString &tree : m_expected)
        QVERIFY(tree.size() > 1000);
}

void TestStartupWork::init()
{
    clearTermination();
    QVERIFY(QDir::setCurrent(m_database->folder()));
    holdReader();
}

void TestStartupWork::cleanup()
{
    releaseReader();
    QDir::setCurrent(m_savedCwd);
}

void TestStartupWork::termsAnswerWhileTheReaderReads()
{
    QFile::remove(StartupCache::pathFor(u"Referentiel.mdb"_s));
    Session session(Session::Reading::First);
    session.start();
    // On screen before the reader has answered, which it cannot do yet.
    QVERIFY(Splashs->isVisible());
    QVERIFY(session.isPreparing());
    QVERIFY(!dmR);
    QTest::keyClick(Splashs->CheckBox1, Qt::Key_Space);
    QVERIFY(Splashs->CheckBox1->isChecked());
    QTest::qWait(300);
    QVERIFY(session.isPreparing());
    QVERIFY(!Arbre->isVisible());
    // Accepted before the data are ready, in the program's event loop: the
    // main window waits for them, and the loop goes on though no window is
    // left on screen meanwhile.
    QTimer::singleShot(0, Splashs, [] { Splashs->BitBtn1->click(); });
    QTimer::singleShot(200, Splashs, [] {
        if (!Splashs->isVisible() && !Arbre->isVisible())
            releaseReader();
    });
    QTimer shown;
    QObject::connect(&shown, &QTimer::timeout, Splashs, [] {
        if (Arbre->isVisible())
            QCoreApplication::exit(5);
    });
    shown.start(10);
    QTimer::singleShot(30000, Splashs, [] { QCoreApplication::exit(-1); });
    QCOMPARE(QCoreApplication::exec(), 5);
    QVERIFY(Arbre->isVisible());
    QVERIFY(!session.isPreparing());
    QCOMPARE(dmR->ConnexionBD().isOpen(), true);
    QVERIFY(!terminationPending());
    QCOMPARE(shownTrees(), m_expected);
}

void TestStartupWork::treesAsBuiltOnTheWindowThread_data()
{
    QTest::addColumn<bool>("cached");
    QTest::newRow("read from the file") << false;
    QTest::newRow("from the start-up cache") << true;
}

void TestStartupWork::treesAsBuiltOnTheWindowThread()
{
    QFETCH(bool, cached);
    if (!cached)
        QFile::remove(StartupCache::pathFor(u"Referentiel.mdb"_s));
    QCOMPARE(QFile::exists(StartupCache::pathFor(u"Referentiel.mdb"_s)), cached);
    releaseReader();
    ModalCatcher messages;
    Session session(Session::Reading::First);
    session.start();
    QTRY_VERIFY_WITH_TIMEOUT(!session.isPreparing(), 30000);
    // Ready behind the dialog, which still waits for its answer.
    QVERIFY(Splashs->isVisible());
    QVERIFY(!Arbre->isVisible());
    QCOMPARE(shownTrees(), m_expected);
    accept();
    QVERIFY(Arbre->isVisible());
    QCOMPARE(shownTrees(), m_expected);
    QVERIFY(messages.boxes.isEmpty());
    dmR->waitForStartupCache();
}

void TestStartupWork::closingDuringSetUp_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("terms refused while the reader reads") << u"reading"_s;
    QTest::newRow("while the data are prepared") << u"preparing"_s;
    QTest::newRow("while the quick search is set up") << u"quick search"_s;
}

void TestStartupWork::closingDuringSetUp()
{
    QFETCH(QString, when);
    QFile::remove(StartupCache::pathFor(u"Referentiel.mdb"_s));
    auto session = std::make_unique<Session>(Session::Reading::First);
    session->start();
    if (when == u"reading"_s) {
        Splashs->BitBtn1->click(); // unticked: the program ends
        QVERIFY(terminationPending());
        QVERIFY(session->isPreparing());
        releaseReader(); // else only its own deadline would end the reading
    } else if (when == u"preparing"_s) {
        releaseReader();
        QTest::qWait(50);
        QVERIFY(session->isPreparing());
    } else {
        releaseReader();
        accept();
        QTRY_VERIFY_WITH_TIMEOUT(Arbre->isSettingUpQuickSearch(), 30000);
    }
    // The work stops at its next step and the windows go, in far less than
    // the reader's deadline.
    QElapsedTimer closing;
    closing.start();
    session.reset();
    QVERIFY2(closing.elapsed() < 5000, qPrintable(QString::number(closing.elapsed())));
    QVERIFY(!Arbre && !Splashs && !dmR);
}

void TestStartupWork::wordsTypedBeforeTheQuickSearchIsReady()
{
    releaseReader();
    Session session(Session::Reading::First);
    session.start();
    QTRY_VERIFY_WITH_TIMEOUT(!session.isPreparing(), 30000);
    accept();
    QTRY_VERIFY_WITH_TIMEOUT(Arbre->isSettingUpQuickSearch(), 30000);
    QuickSearchPage *page = Arbre->quickSearchPage();
    QTest::keyClicks(Arbre->EditRechercheRapide, u"vent"_s);
    QVERIFY(Arbre->isSettingUpQuickSearch());
    QTRY_VERIFY_WITH_TIMEOUT(!Arbre->isSettingUpQuickSearch() && page->results() && page->results()->isOpen(), 30000);
    QCOMPARE(page->query(), u"vent"_s);
    // What the same search finds when it is made here.
    fulltext::QuickSearch search(fulltext::readDocuments(dmR->ConnexionBD().columns()),
                                 fulltext::TextIndex::pathFor(QDir::currentPath()));
    const qsizetype expected = search.find(u"vent"_s, 0).size();
    QVERIFY(expected > 0);
    QTRY_COMPARE(page->results()->recordCount(), int(expected));
    page->stopIndexing();
}

QTEST_MAIN(TestStartupWork)
#include "tst_startupwork.moc"
