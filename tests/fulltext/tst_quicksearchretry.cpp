// SPDX-License-Identifier: GPL-3.0-or-later
// « Réessayer » on the quick search's page: offered beside the index's
// state while it lists unreadable PDFs, it reads them again though they
// did not change, on a real database, real PDFs and the real extractor.
#include "data/DataModule.h"
#include "data/Dataset.h"
#include "FixtureDatabase.h"
#include "fulltext/QuickSearchPage.h"
#include "TestPdf.h"

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// Waits for the end of the page's indexing (its progress back to 0 / 0).
bool indexingEnded(QSignalSpy &spy)
{
    for (int waited = 0; waited < 600; ++waited) {
        for (const QList<QVariant> &arguments : std::as_const(spy))
            if (arguments.value(0).toInt() == 0 && arguments.value(1).toInt() == 0)
                return true;
        spy.wait(100);
    }
    return false;
}

} // namespace

class TestQuickSearchRetry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void retryReadsUnreadableFilesAgain();

private:
    bool writeAs(const QByteArray &bytes) const;

    QTemporaryDir m_cache;
    std::unique_ptr<testing::FixtureDatabase> m_database;
    std::unique_ptr<TdmR> m_module;
    QByteArray m_sound;
    QByteArray m_damaged;
    QDateTime m_date = QDateTime::currentDateTime().addDays(-2);
};

void TestQuickSearchRetry::initTestCase()
{
    QVERIFY(m_cache.isValid());
    qputenv("XDG_CACHE_HOME", m_cache.path().toUtf8());
    fixtures::Referentiel referentiel = testing::baseReferentiel();
    referentiel.documents = {
        testing::document(u"C1"_s, u"Béton armé"_s, u"D1"_s, {{u"Réfdoc"_s, u"NF EN 206"_s}, {u"LienDoc"_s, u"C1"_s}}),
    };
    m_database = std::make_unique<testing::FixtureDatabase>(referentiel);
    QVERIFY2(m_database->ok(), qPrintable(m_database->error()));
    QVERIFY(QDir(m_database->folder()).mkdir(u"doc"_s));
    // A sound PDF, and a damaged file of its size: with the same date, the
    // same file to the index.
    const QString sound = m_cache.filePath(u"sound.pdf"_s);
    QVERIFY(testing::writeTextPdf(sound, {u"Joints de dilatation réparés"_s}));
    QFile file(sound);
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_sound = file.readAll();
    m_damaged = "%PDF-1.4\n";
    m_damaged.append(QByteArray(m_sound.size() - m_damaged.size(), '#'));
    m_module = std::make_unique<TdmR>();
    m_module->create();
}

void TestQuickSearchRetry::cleanupTestCase()
{
    m_module.reset();
    m_database.reset();
}

bool TestQuickSearchRetry::writeAs(const QByteArray &bytes) const
{
    QFile file(QDir(m_database->folder()).filePath(u"doc/C1.pdf"_s));
    // Flushed first: bytes written after the date would date the file again.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush()
        && file.setFileTime(m_date, QFileDevice::FileModificationTime);
}

void TestQuickSearchRetry::retryReadsUnreadableFilesAgain()
{
    QVERIFY(writeAs(m_damaged));
    QuickSearchPage page;
    page.setDocuments(m_module->ConnexionBD(), m_database->folder());
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(!page.retryButton()->isVisible());

    QSignalSpy progress(&page, &QuickSearchPage::indexProgress);
    page.startIndexing();
    QVERIFY(indexingEnded(progress));
    QVERIFY2(page.indexLabel()->text().contains(u"1 fichier(s) PDF illisible(s)"_s),
             qPrintable(page.indexLabel()->text()));
    QVERIFY(page.indexLabel()->toolTip().startsWith(u"doc/C1.pdf : "_s));
    QVERIFY(page.retryButton()->isVisible());
    QCOMPARE(page.retryButton()->text(), u"Réessayer"_s);

    // Mended, with the size and date it had: only a retry reads it.
    QVERIFY(writeAs(m_sound));
    page.search(u"dilatation"_s);
    QCOMPARE(page.results()->recordCount(), 0);
    QTRY_VERIFY(!page.isIndexing());
    progress.clear();
    QTest::mouseClick(page.retryButton(), Qt::LeftButton);
    QVERIFY(!page.retryButton()->isVisible());
    QVERIFY(indexingEnded(progress));
    QVERIFY2(page.indexLabel()->text().isEmpty(), qPrintable(page.indexLabel()->text()));
    QVERIFY(!page.retryButton()->isVisible());
    QCOMPARE(page.results()->recordCount(), 1);
    QCOMPARE(page.results()->value(u"Page"_s).toInt(), 1);
}

QTEST_MAIN(TestQuickSearchRetry)
#include "tst_quicksearchretry.moc"
