// SPDX-License-Identifier: GPL-3.0-or-later
// The data module on real files: the sample, a file written by another
// program, a file missing a column; and kelvane-query's table dump.
#include "data/DatabaseError.h"
#include "data/DataModule.h"
#include "FixtureDatabase.h"
#include "Jet4Writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// Copies a database into a fresh folder as Referentiel.mdb and works there.
class CopiedDatabase {
public:
    // Both steps must succeed for ok(); if the copy fails, && skips changing directory. m_previous
    // is taken before anything changes, so the destructor can go back to it.
    explicit CopiedDatabase(const QString &source) : m_previous(QDir::currentPath())
    {
        m_ok = QFile::copy(source, m_dir.filePath(u"Referentiel.mdb"_s)) && QDir::setCurrent(m_dir.path());
    }
    // The destructor body runs before m_dir is destroyed, so the working directory leaves the
    // temporary folder before that folder and the copy are removed.
    ~CopiedDatabase() { QDir::setCurrent(m_previous); }
    bool ok() const { return m_ok; }

private:
    QTemporaryDir m_dir;
    QString m_previous;
    bool m_ok = false;
};

} // namespace

class TestDataModule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensEveryDatasetOnRealFiles_data();
    void opensEveryDatasetOnRealFiles();
    void missingColumnFailsCreation_data();
    void missingColumnFailsCreation();
    void queryToolDumpsTables();
};

void TestDataModule::opensEveryDatasetOnRealFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("sample") << QStringLiteral(KELVANE_SAMPLE_DIR "/Referentiel.mdb");
    QTest::newRow("written by another program")
        << QStringLiteral(KELVANE_SOURCE_DIR "/tests/fixtures/access/referentiel-jackcess.mdb");
}

// module.create() runs with the copy's folder as the working directory, so each row opens its own
// copy of that file.
void TestDataModule::opensEveryDatasetOnRealFiles()
{
    QFETCH(QString, file);
    QVERIFY2(QFile::exists(file), qPrintable(u"missing: "_s + file));
    CopiedDatabase db(file);
    QVERIFY(db.ok());
    TdmR module;
    module.create();
    QCOMPARE(module.datasets().size(), 36);
    // The lists nothing reads stay closed; every other one is open.
    const QList<Dataset *> unread = {module.SnatureDoc,  module.IChapitres,     module.InatureDoc,
                                     module.ItprincipMo, module.ItprincipME,    module.ItprincipCT,
                                     module.ItprincipER, module.ITypeDoc,       module.ITypeDocDetail,
                                     module.ItprincipLB, module.NnatureDoc};
    // Each dataset must be open exactly when it is not in unread; the != works as an exclusive or,
    // and the object name says which one failed.
    for (Dataset *dataset : module.datasets())
        QVERIFY2(dataset->isOpen() != unread.contains(dataset), qPrintable(dataset->objectName()));
    // Opened later, they run then, and the party family follows its links.
    for (Dataset *dataset : unread)
        dataset->open();
    QVERIFY(module.InatureDoc->recordCount() > 0);
    // InatureDoc, once opened, yields as many records as TNatureDoc.
    QCOMPARE(module.InatureDoc->recordCount(), module.TNatureDoc->recordCount());
    QVERIFY(module.ITypeDocDetail->recordCount() > 0);
    // The detail list's current row carries the code of the type list's current row, so opening
    // the detail follows the link set by the master.
    QCOMPARE(module.ITypeDocDetail->asString(u"LienTypeDoc"_s), module.ITypeDoc->asString(u"codeTypeDoc"_s));
    QVERIFY(module.SQuery->recordCount() > 0);
    // The count query's single field holds SQuery's record count as text, so the two queries agree
    // on the same rows.
    QCOMPARE(module.SQueryCount->asString(u"nombreEnr"_s), QString::number(module.SQuery->recordCount()));
    QCOMPARE(module.SQuery->fieldCount(), 15);
    QVERIFY(module.Ftprincipe->recordCount() > 0);
}

void TestDataModule::missingColumnFailsCreation_data()
{
    QTest::addColumn<QString>("column");
    QTest::newRow("read by no one but in every document list") << u"PrToiture"_s;
    // Named only by lists that are compiled at creation and never run.
    QTest::newRow("party list") << u"MaitreOuvrage"_s;
    QTest::newRow("laboratory list") << u"Laboratoire"_s;
    QTest::newRow("contractor list") << u"EntrepriseRealisaition"_s;
}

// Each row builds RTableprincip without one column, then expects create() to fail. The column goes
// from the header and from each row at the same index, so the rows stay aligned with their
// columns. The break stops after the first column of that name.
void TestDataModule::missingColumnFailsCreation()
{
    QFETCH(QString, column);
    auto ref = testing::baseReferentiel();
    ref.documents = {testing::document(u"A"_s, u"Loi"_s, u"D1"_s)};
    QList<jet4::Table> tables = fixtures::tables(ref);
    for (jet4::Table &table : tables) {
        if (table.name != u"RTableprincip"_s)
            continue;
        for (qsizetype c = 0; c < table.columns.size(); ++c) {
            if (table.columns[c].name == column) {
                table.columns.removeAt(c);
                for (jet4::Row &row : table.rows)
                    row.removeAt(c);
                break;
            }
        }
    }
    QTemporaryDir dir;
    QString error;
    QVERIFY2(jet4::writeDatabase(dir.filePath(u"Referentiel.mdb"_s), tables, &error), qPrintable(error));
    const QString previous = QDir::currentPath();
    // create() reads the database from the working directory, so the new folder is made current
    // until the check is done.
    QDir::setCurrent(dir.path());
    TdmR module;
    try {
        // create() must throw a DatabaseError whose text names the removed column; reaching QFAIL
        // means creation went through.
        module.create();
        QFAIL("created");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.text().contains(column), qPrintable(e.text()));
    }
    QDir::setCurrent(previous);
}

void TestDataModule::queryToolDumpsTables()
{
    auto ref = testing::baseReferentiel();
    // The caption holds a tab, a backslash and a newline to test the dump's escaping. The null
    // LienDoc checks how a missing value is written, and the true flag how a boolean is written.
    ref.documents = {testing::document(u"A"_s, u"a\tb\\c\nd"_s, u"D1"_s,
                                       {{u"dateversion"_s, u"2001-02-03T04:05:06"_s}, {u"fiches"_s, true},
                                        {u"LienDoc"_s, {}}})};
    testing::FixtureDatabase db(ref);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QProcess tool;
    tool.start(QCoreApplication::applicationDirPath() + u"/kelvane-query"_s, {u"tables"_s});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n');
    QCOMPARE(lines.first(), u"== RNatureDoc"_s);
    QCOMPARE(lines.at(1), u"codeNatureDoc\tNatureDoc\tTrieNatureDoc"_s);
    QCOMPARE(lines.at(2), u"1\tRéglementation\t1"_s);
    // RNatureDoc comes first in the dump, so RTableprincip's header must be found past index 0;
    // the next line names the columns and the one after holds the only document.
    const qsizetype header = lines.indexOf(u"== RTableprincip"_s);
    QVERIFY(header > 0);
    const QStringList columns = lines.at(header + 1).split(u'\t');
    const QStringList values = lines.at(header + 2).split(u'\t');
    // Equal counts show that the escaped tab in the caption did not split a field.
    QCOMPARE(values.size(), columns.size());
    // Values are looked up by column name rather than position, so the test does not depend on the
    // order in which the tool lists columns.
    auto value = [&](const QString &column) { return values.at(columns.indexOf(column)); };
    QCOMPARE(value(u"IntituléDoc"_s), u"a\\tb\\\\c\\nd"_s);
    QCOMPARE(value(u"LienDoc"_s), u"\\N"_s);
    QCOMPARE(value(u"dateversion"_s), u"2001-02-03T04:05:06"_s);
    QCOMPARE(value(u"fiches"_s), u"1"_s);
    QCOMPARE(value(u"PrSol"_s), u"0"_s);
    QCOMPARE(value(u"AnnéeEdition"_s), u"2000"_s);

    // With the database gone from the working directory, the same command must end with status 1
    // and write something to standard error.
    QDir::current().remove(u"Referentiel.mdb"_s);
    tool.start(QCoreApplication::applicationDirPath() + u"/kelvane-query"_s, {u"tables"_s});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY(!tool.readAllStandardError().isEmpty());
}

QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
