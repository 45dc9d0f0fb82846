// SPDX-License-Identifier: GPL-3.0-or-later
// "Aperçu" in the quick search's list, on a real database and real PDFs:
// the space bar and the list's menu show the selected document in the
// reader, brought back if its pane was pushed shut, without opening it.
#include "data/DataModule.h"
#include "data/Dataset.h"
#include "FixtureDatabase.h"
#include "fulltext/DocumentReader.h"
#include "fulltext/PdfPreview.h"
#include "fulltext/QuickSearchPage.h"
#include "grid/DBPersoGrid.h"
#include "TestPdf.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kelvane;

class TestQuickSearchPreview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void preview_data();
    void preview();

private:
    std::unique_ptr<testing::FixtureDatabase> m_database;
    std::unique_ptr<TdmR> m_module;
};

void TestQuickSearchPreview::initTestCase()
{
    fixtures::Referentiel referentiel = testing::baseReferentiel();
    referentiel.documents = {
        testing::document(u"C1"_s, u"Béton armé"_s, u"D1"_s, {{u"Réfdoc"_s, u"NF EN 206"_s}, {u"LienDoc"_s, u"C1"_s}}),
    };
    m_database = std::make_unique<testing::FixtureDatabase>(referentiel);
    QVERIFY2(m_database->ok(), qPrintable(m_database->error()));
    const QDir folder(m_database->folder());
    QVERIFY(folder.mkdir(u"doc"_s));
    QVERIFY(testing::writeTextPdf(folder.filePath(u"doc/C1.pdf"_s), {u"Classes d'exposition du béton"_s}));
    m_module = std::make_unique<TdmR>();
    m_module->create();
}

void TestQuickSearchPreview::cleanupTestCase()
{
    m_module.reset();
    m_database.reset();
}

void TestQuickSearchPreview::preview_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<bool>("paneShut");
    QTest::newRow("space bar") << false << false;
    QTest::newRow("menu") << true << false;
    QTest::newRow("space bar, pane shut") << false << true;
    QTest::newRow("menu, pane shut") << true << true;
}

void TestQuickSearchPreview::preview()
{
    QFETCH(bool, fromMenu);
    QFETCH(bool, paneShut);
    QuickSearchPage page;
    QStringList opened;
    page.setDocumentOpener([&opened](const QString &link) { opened << link; });
    page.setDocuments(m_module->ConnexionBD(), m_database->folder());
    page.resize(1000, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.search(u"beton"_s);
    QCOMPARE(page.results()->recordCount(), 1);
    QCOMPARE(page.preview()->page(), 0);
    auto *splitter = page.findChild<QSplitter *>();
    if (paneShut) {
        splitter->setSizes({1000, 0});
        QCOMPARE(splitter->sizes().value(1), 0);
    }

    QSignalSpy shown(page.preview(), &PdfPreview::shown);
    if (fromMenu) {
        QAction *preview = nullptr;
        for (QAction *action : page.grid()->contextMenu()->actions())
            if (action->text() == u"Aperçu"_s)
                preview = action;
        QVERIFY(preview);
        preview->trigger();
    } else {
        QTest::keyClick(page.grid(), Qt::Key_Space);
    }
    QVERIFY(page.preview()->file().endsWith(u"/doc/C1.pdf"_s));
    QVERIFY(shown.wait(20000));
    QVERIFY2(page.preview()->message().isEmpty(), qPrintable(page.preview()->message()));
    QCOMPARE(page.preview()->reader()->matches().size(), 1);
    QVERIFY(splitter->sizes().value(1) > 100);
    QVERIFY(opened.isEmpty());
}

QTEST_MAIN(TestQuickSearchPreview)
#include "tst_quicksearchpreview.moc"
