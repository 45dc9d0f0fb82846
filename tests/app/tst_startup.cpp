// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"
#include "app/Session.h"
#include "app/Termination.h"
#include "app/TermsDialog.h"
#include "catalogues/CatalogueTabs.h"
#include "catalogues/CatalogueTreeModel.h"
#include "data/DatabaseError.h"
#include "data/DataModule.h"
#include "data/StartupCache.h"
#include "ModalCatcher.h"
#include "ReferentielSchema.h"
#include "StandardFields.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// Builds one fixture row. Keys go through UTF-8 so accented column names such as "AnnéeEdition"
// arrive intact, and a key given twice keeps its last value.
QVariantMap row(std::initializer_list<std::pair<const char *, QVariant>> cells)
{
    QVariantMap map;
    for (const auto &[key, value] : cells)
        map.insert(QString::fromUtf8(key), value);
    return map;
}

// Two regulations and a data sheet: every tree gets something.
fixtures::Referentiel smallReferentiel()
{
    fixtures::Referentiel ref;
    // Codes 1 and 2 here are what the types' LienNatureDoc and the documents' NatureDoc point to.
    ref.natures = {row({{"codeNatureDoc", 1}, {"NatureDoc", u"Réglementation"_s}, {"TrieNatureDoc", 1}}),
                   row({{"codeNatureDoc", 2}, {"NatureDoc", u"Fiches techniques"_s}, {"TrieNatureDoc", 2}})};
    // T1 hangs under nature 1 and T2 under nature 2; the details and documents below refer to
    // these codes.
    ref.types = {row({{"codeTypeDoc", u"T1"_s}, {"TypeDoc", u"Lois"_s}, {"LienNatureDoc", 1}, {"TrieTypeDoc", 1}}),
                 row({{"codeTypeDoc", u"T2"_s}, {"TypeDoc", u"Fiches produits"_s}, {"LienNatureDoc", 2},
                      {"TrieTypeDoc", 2}})};
    // D1 belongs to T1 and D2 to T2, so each document's NatureDoc, TypeDoc and TypeDocDétail cells
    // name one consistent chain.
    ref.details = {row({{"codeTypeDocDétail", u"D1"_s}, {"TypeDocDétail", u"Urbanisme"_s}, {"LienTypeDoc", u"T1"_s},
                        {"TrieTypeDocDétail", 1}}),
                   row({{"codeTypeDocDétail", u"D2"_s}, {"TypeDocDétail", u"Produits"_s}, {"LienTypeDoc", u"T2"_s},
                        {"TrieTypeDocDétail", 2}})};
    ref.fields = fixtures::standardFields();
    // DOC1 and DOC2 are regulations under D1. DOC3 is the only data sheet: it has "fiches" and
    // "NiveauDoca" but not "NiveauDoc1", and acceptance checks that it shows in the data-sheet
    // tree and not in the level tree.
    ref.documents = {
        row({{"CodeDoc", u"DOC1"_s}, {"AnnéeEdition", 1990}, {"IntituléDoc", u"Loi n° 90-29"_s},
             {"LienDoc", u"LOI-90-29"_s}, {"Réfdoc", u"Loi 90-29"_s}, {"NatureDoc", 1}, {"TypeDoc", u"T1"_s},
             {"TypeDocDétail", u"D1"_s}, {"TrieDoc", 10}, {"ConceptionEtudes", true}, {"NiveauDoc1", true},
             {"PrSol", true}}),
        row({{"CodeDoc", u"DOC2"_s}, {"AnnéeEdition", 2004}, {"IntituléDoc", u"Loi n° 04-05"_s},
             {"LienDoc", u"LOI-04-05"_s}, {"Réfdoc", u"Loi 04-05"_s}, {"NatureDoc", 1}, {"TypeDoc", u"T1"_s},
             {"TypeDocDétail", u"D1"_s}, {"TrieDoc", 20}, {"Réalisation", true}, {"NiveauDoc1", true}}),
        row({{"CodeDoc", u"DOC3"_s}, {"AnnéeEdition", 2010}, {"IntituléDoc", u"Fiche béton"_s},
             {"LienDoc", u"FP-1"_s}, {"Réfdoc", u"FP 1"_s}, {"NatureDoc", 2}, {"TypeDoc", u"T2"_s},
             {"TypeDocDétail", u"D2"_s}, {"TrieDoc", 30}, {"fiches", true}, {"NiveauDoca", true},
             {"PrSuperstr", true}}),
    };
    return ref;
}

// Answers the terms dialog as soon as it is up.
void answerTerms(const std::function<void(TSplashs &)> &answer)
{
    // With Splashs as context, the callback runs once an event loop turns, which is the dialog's
    // wait inside showMainWindow, so it must be queued before that call. A failed QVERIFY returns
    // from the lambda only, so no answer is given after it.
    QTimer::singleShot(0, Splashs, [answer] {
        QVERIFY(Splashs->isVisible());
        QVERIFY(!Arbre->isVisible()); // the main window waits for the dialog
        answer(*Splashs);
    });
}

// Runs the application's event loop as main does; returns its exit code,
// or -1 if it was still running after a while.
int runEventLoop()
{
    // Caps the loop at 3000 ms. A loop that quits by itself returns its own code: 0 after a
    // refusal. A loop that still runs ends with -1 from this timer.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, qApp, [] { QCoreApplication::exit(-1); });
    giveUp.start(3000);
    return QCoreApplication::exec();
}

} // namespace

// Every test builds its own Session in the temporary folder that holds Referentiel.mdb, and the
// global Arbre, Splashs and dmR come from it.
class TstStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void acceptance();
    void refusal_data();
    void refusal();
    void builderErrorShowsWindowAllTheSame();
    void treesPreparedWhileTermsWait_data();
    void treesPreparedWhileTermsWait();
    void missingDatabaseFailsBeforeAnyWindow();

private:
    // Written once in initTestCase and made the working directory before each test.
    QTemporaryDir m_dir;
    // Put back in cleanup, so nothing outside these tests runs inside the temporary folder.
    QString m_savedCwd;
};

void TstStartup::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    // On failure, error holds the writer's reason and becomes the failure message.
    QVERIFY2(fixtures::writeReferentiel(m_dir.filePath(u"Referentiel.mdb"_s), smallReferentiel(), &error),
             qPrintable(error));
    m_savedCwd = QDir::currentPath();
}

void TstStartup::init()
{
    // A refusal leaves a termination pending. Clearing it here stops one data row from passing its
    // refusal on to the next.
    clearTermination();
    // The session looks for Referentiel.mdb in the working directory.
    // missingDatabaseFailsBeforeAnyWindow shows the other case with an empty folder.
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TstStartup::cleanup()
{
    QDir::setCurrent(m_savedCwd);
}

void TstStartup::acceptance()
{
    // As the program starts: the file read while the windows are made.
    Session session(Session::Reading::First);
    // Constructing the session creates both windows. The data module comes only from
    // createDataModule.
    QVERIFY(Arbre && Splashs);
    QVERIFY(!dmR);
    session.createDataModule();
    QVERIFY(dmR);
    answerTerms([](TSplashs &dialog) {
        dialog.CheckBox1->setChecked(true);
        dialog.BitBtn1->click();
    });
    // This returns only once the dialog has been answered, by the callback queued just above.
    session.showMainWindow();
    QVERIFY(Arbre->isVisible());
    // Accepting leaves the main window maximised, on the home page with the level tab selected.
    QVERIFY(Arbre->windowState() & Qt::WindowMaximized);
    QVERIFY(!Splashs->isVisible());
    QCOMPARE(Arbre->PageControl1->currentIndex(), int(TArbre::PrincipalePage));
    QCOMPARE(Arbre->PageControl3->currentIndex(), int(TArbre::NiveauPage));
    QVERIFY(Arbre->phasageModel()->nodeCount() > 0);
    QVERIFY(Arbre->niveauModel()->nodeCount() > 0);
    QVERIFY(Arbre->fichesModel()->outline().contains(u"Fiche béton"_s));
    QVERIFY(!Arbre->niveauModel()->outline().contains(u"Fiche béton"_s)); // data sheets only in their tree
    // Nothing asked the program to end, so the loop keeps running until runEventLoop gives up.
    QCOMPARE(runEventLoop(), -1); // the loop keeps running
}

void TstStartup::refusal_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Valider unticked") << u"Valider"_s;
    QTest::newRow("close box") << u"close box"_s;
    QTest::newRow("close (Alt+F4)") << u"close"_s;
    QTest::newRow("ticked then unticked") << u"untick"_s;
}

void TstStartup::refusal()
{
    QFETCH(QString, how);
    ModalCatcher messages;
    Session session;
    session.createDataModule();
    answerTerms([how](TSplashs &dialog) {
        // The "untick" row ends with the box cleared and then falls through to clicking Valider,
        // like the first row.
        if (how == u"untick") {
            dialog.CheckBox1->setChecked(true);
            dialog.CheckBox1->setChecked(false);
        }
        // "close box" goes through the platform window, as the title bar does; "close" goes
        // through QWidget::close.
        if (how == u"close box")
            dialog.windowHandle()->close();
        else if (how == u"close")
            dialog.close();
        else
            dialog.BitBtn1->click();
    });
    session.showMainWindow();
    // Every refusal path must leave a termination pending, yet the main window and all three trees
    // are still finished.
    QVERIFY(terminationPending());
    // The start-up ran to its end all the same.
    QVERIFY(Arbre->isVisible());
    QVERIFY(Arbre->phasageModel()->nodeCount() > 0);
    QVERIFY(Arbre->niveauModel()->nodeCount() > 0);
    QVERIFY(Arbre->fichesModel()->nodeCount() > 0);
    // The loop ends at its first pass, with code 0 and no message.
    QCOMPARE(runEventLoop(), 0);
    QVERIFY(messages.boxes.isEmpty());
}

void TstStartup::builderErrorShowsWindowAllTheSame()
{
    // The builders run on the file's data, not on the trees an earlier
    // start left in the start-up cache.
    QFile::remove(StartupCache::pathFor(u"Referentiel.mdb"_s));
    // Records each message box instead of showing it, so the test can count them and read their
    // text.
    ModalCatcher messages;
    Session session;
    session.createDataModule();
    // A level chapter list without the column the builder reads: the second
    // builder meets a database error, and the third one is not run.
    dmR->NChapitres->close();
    dmR->NChapitres->setSql(u"SELECT 1 AS Rien"_s);
    dmR->NChapitres->open();
    answerTerms([](TSplashs &dialog) {
        dialog.CheckBox1->setChecked(true);
        dialog.BitBtn1->click();
    });
    session.showMainWindow();
    QVERIFY(Arbre->isVisible());
    // Exactly one critical box titled "Kelvane" is expected, and its text names the missing column
    // "nomchamp".
    QCOMPARE(messages.boxes.size(), 1);
    QCOMPARE(messages.boxes.first().icon, QMessageBox::Critical);
    QCOMPARE(messages.boxes.first().title, u"Kelvane"_s);
    QVERIFY(messages.boxes.first().text.contains(u"nomchamp"_s));
    // The first builder succeeds, the failing second one leaves its tree empty, and the third tree
    // stays empty because that builder is never run.
    QVERIFY(Arbre->phasageModel()->nodeCount() > 0);
    QCOMPARE(Arbre->niveauModel()->nodeCount(), 0);
    QCOMPARE(Arbre->fichesModel()->nodeCount(), 0);
    QCOMPARE(Arbre->PageControl1->currentIndex(), int(TArbre::PrincipalePage));
    // A builder error is reported, but it does not end the program.
    QVERIFY(!terminationPending());
}

void TstStartup::treesPreparedWhileTermsWait_data()
{
    QTest::addColumn<bool>("failing");
    QTest::newRow("trees built") << false;
    QTest::newRow("a builder fails") << true;
}

void TstStartup::treesPreparedWhileTermsWait()
{
    QFETCH(bool, failing);
    // Without the start-up cache the trees must really be built, which is what this test watches.
    QFile::remove(StartupCache::pathFor(u"Referentiel.mdb"_s));
    ModalCatcher messages;
    Session session;
    session.createDataModule();
    if (failing) {
        dmR->NChapitres->close();
        dmR->NChapitres->setSql(u"SELECT 1 AS Rien"_s);
        dmR->NChapitres->open();
    }
    // The user reads the terms: the trees appear behind the dialog, and a
    // failure waits for its answer to be shown.
    bool builtBeforeAnswer = false;
    // -1 means the polling never reached the answer. Any other value is the number of boxes shown
    // before the answer.
    qsizetype boxesBeforeAnswer = -1;
    QTimer reading;
    // Every 10 ms, while the dialog is still up, this checks whether the phasage tree has nodes
    // yet; the first time it does, it records the state and accepts.
    reading.setInterval(10);
    auto accept = [] {
        Splashs->CheckBox1->setChecked(true);
        Splashs->BitBtn1->click();
    };
    QObject::connect(&reading, &QTimer::timeout, Splashs, [&] {
        if (!Splashs->isVisible() || Arbre->phasageModel()->nodeCount() == 0)
            return;
        builtBeforeAnswer = true;
        boxesBeforeAnswer = messages.boxes.size();
        reading.stop();
        accept();
    });
    reading.start();
    // A fallback for when the trees never appear: it accepts after 3 s so showMainWindow returns,
    // and builtBeforeAnswer, still false, then fails the test.
    QTimer::singleShot(3000, Splashs, [&] {
        if (Splashs->isVisible())
            accept();
    });
    session.showMainWindow();
    QVERIFY(Arbre->isVisible());
    QVERIFY(builtBeforeAnswer);
    // No box may come up while the dialog waits, even when a builder failed; the failure is shown
    // only after the answer.
    QCOMPARE(boxesBeforeAnswer, 0);
    QCOMPARE(messages.boxes.size(), failing ? 1 : 0);
    QVERIFY(Arbre->phasageModel()->nodeCount() > 0);
    // The niveau and fiches trees have nodes exactly when no builder failed.
    QCOMPARE(Arbre->niveauModel()->nodeCount() > 0, !failing);
    QCOMPARE(Arbre->fichesModel()->nodeCount() > 0, !failing);
}

void TstStartup::missingDatabaseFailsBeforeAnyWindow()
{
    QTemporaryDir empty;
    QVERIFY(QDir::setCurrent(empty.path()));
    // Both reading orders must throw from createDataModule, before any window is shown and with no
    // data module left behind.
    for (const Session::Reading reading : {Session::Reading::WithDataModule, Session::Reading::First}) {
        Session session(reading);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, session.createDataModule());
        QVERIFY(!dmR);
        // The windows exist but stay hidden.
        QVERIFY(!Arbre->isVisible());
        QVERIFY(!Splashs->isVisible());
    }
}

// Each test gets a fresh Session.
QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
