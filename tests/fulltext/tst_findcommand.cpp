// SPDX-License-Identifier: GPL-3.0-or-later
// kelvane-query find end to end: a real reference database and real PDFs,
// the lines on stdout, the index in the cache folder the environment names.
#include "data/Connection.h"
#include "FixtureDatabase.h"
#include "fulltext/Document.h"
#include "TestPdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct Run {
    int exitCode = -1;
    QStringList lines;
    QString err;
};

Run runFind(const QString &workingDir, const QString &cache, const QString &text, const QStringList &options = {})
{
    QProcess process;
    process.setWorkingDirectory(workingDir);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CACHE_HOME"_s, cache);
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationDirPath() + u"/kelvane-query"_s,
                  QStringList{u"find"_s} + options + QStringList{text});
    if (!process.waitForFinished(60000))
        return {};
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            out.split(u'\n', Qt::SkipEmptyParts), QString::fromUtf8(process.readAllStandardError()).trimmed()};
}

// The documents' searched fields as the engine gives them as text, in the
// file's order.
QList<kelvane::fulltext::Document> documentsByQuery(sqlite3 *db)
{
    sqlite3_stmt *raw = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT CodeDoc, Réfdoc, IntituléDoc, ComplIntituleDoc, MotCles1, MotCles2, LienDoc "
                       "FROM RTableprincip ORDER BY rowid",
                       -1, &raw, nullptr);
    const kelvane::SqliteStatement statement(raw);
    const auto text = [raw](int column) {
        const auto *data = static_cast<const char16_t *>(sqlite3_column_text16(raw, column));
        return data ? QString::fromUtf16(data, sqlite3_column_bytes16(raw, column) / 2) : QString();
    };
    QList<kelvane::fulltext::Document> documents;
    while (sqlite3_step(raw) == SQLITE_ROW)
        documents.append({text(0), text(1), text(2), text(3), text(4), text(5), text(6)});
    return documents;
}

} // namespace

class TestFindCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void find_data();
    void find();
    void indexStaysOutOfTheReferenceFolder();
    void documentsAsTheEngineGivesThem();
    void facets_data();
    void facets();

private:
    std::unique_ptr<testing::FixtureDatabase> m_database;
    QTemporaryDir m_cache;
};

void TestFindCommand::initTestCase()
{
    QVERIFY(m_cache.isValid());
    fixtures::Referentiel referentiel = testing::baseReferentiel();
    referentiel.documents = {
        testing::document(u"C1"_s, u"Béton; armé"_s, u"D1"_s, {{u"Réfdoc"_s, u"NF EN 206"_s}}),
        testing::document(u"C2"_s, u"Ciments courants"_s, u"D2"_s,
                          {{u"Réfdoc"_s, u"NF EN 197-1"_s}, {u"MotCles2"_s, u"liant"_s},
                           {u"AnnéeEdition"_s, QVariant()}}),
        testing::document(u"C3"_s, u"Granulats"_s, u"D3"_s,
                          {{u"Réfdoc"_s, u"XP P18-545"_s}, {u"NatureDoc"_s, u"2"_s}, {u"AnnéeEdition"_s, 2012}}),
    };
    m_database = std::make_unique<testing::FixtureDatabase>(referentiel);
    QVERIFY2(m_database->ok(), qPrintable(m_database->error()));
    const QDir folder(m_database->folder());
    QVERIFY(folder.mkdir(u"doc"_s));
    QVERIFY(testing::writeTextPdf(folder.filePath(u"doc/C1.pdf"_s), {u"Classes d'exposition"_s}));
    QVERIFY(testing::writeTextPdf(folder.filePath(u"doc/C3.pdf"_s),
                                  {u"Sommaire"_s, u"Le béton\ndes granulats ; courants"_s}));
    QVERIFY(testing::writeDamagedPdf(folder.filePath(u"doc/C2.pdf"_s)));
}

void TestFindCommand::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("title, then text with extract")
        << u"beton"_s
        << QStringList{u"C1;NF EN 206;Béton., armé;;"_s, u"C3;XP P18-545;Granulats;2;Le béton des granulats ., courants"_s};
    QTest::newRow("keyword") << u"LIANT"_s << QStringList{u"C2;NF EN 197-1;Ciments courants;;"_s};
    QTest::newRow("title and text") << u"courants"_s
                                    << QStringList{u"C2;NF EN 197-1;Ciments courants;;"_s,
                                                   u"C3;XP P18-545;Granulats;2;Le béton des granulats ., courants"_s};
    QTest::newRow("text only") << u"exposition"_s << QStringList{u"C1;NF EN 206;Béton., armé;1;Classes d'exposition"_s};
    QTest::newRow("plural, as in the window")
        << u"bétons"_s
        << QStringList{u"C1;NF EN 206;Béton., armé;;"_s, u"C3;XP P18-545;Granulats;2;Le béton des granulats ., courants"_s};
    QTest::newRow("reference without spaces") << u"nfen197"_s << QStringList{u"C2;NF EN 197-1;Ciments courants;;"_s};
    QTest::newRow("exclusion") << u"béton -granulats"_s << QStringList{u"C1;NF EN 206;Béton., armé;;"_s};
    QTest::newRow("phrase") << u"\"granulats courants\""_s
                            << QStringList{u"C3;XP P18-545;Granulats;2;Le béton des granulats ., courants"_s};
    QTest::newRow("nothing") << u"zinc"_s << QStringList{};
    QTest::newRow("empty") << QString() << QStringList{};
}

void TestFindCommand::find()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    const Run run = runFind(m_database->folder(), m_cache.path(), text);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, lines);
    // The damaged file is reported, and the search goes on without it.
    if (!text.isEmpty())
        QVERIFY2(run.err.contains(u"1 fichier(s) PDF illisible(s)"_s), qPrintable(run.err));
}

void TestFindCommand::indexStaysOutOfTheReferenceFolder()
{
    QCOMPARE(runFind(m_database->folder(), m_cache.path(), u"granulats"_s).exitCode, 0);
    QStringList inside = QDir(m_database->folder()).entryList(QDir::Files);
    QCOMPARE(inside, QStringList{u"Referentiel.mdb"_s});
    QCOMPARE(QDir(m_cache.filePath(u"kelvane/fulltext"_s)).entryList({u"*.sqlite"_s}).size(), 1);
}

void TestFindCommand::documentsAsTheEngineGivesThem()
{
    // Nulls, empty texts, accents and quotes, in an order that is not the codes'.
    fixtures::Referentiel referentiel = testing::baseReferentiel();
    for (int i = 0; i < 30; ++i) {
        referentiel.documents << testing::document(
            u"C%1"_s.arg(29 - i), i % 4 ? u"Intitulé « %1 »"_s.arg(i) : u""_s, u"D%1"_s.arg(i % 4 + 1),
            {{u"Réfdoc"_s, i % 3 ? QVariant(u"NF P %1"_s.arg(i)) : QVariant()},
             {u"ComplIntituleDoc"_s, i % 5 ? QVariant(u" — partie %1"_s.arg(i)) : QVariant(u""_s)},
             {u"MotCles1"_s, i % 2 ? QVariant(u"béton"_s) : QVariant()},
             {u"LienDoc"_s, i % 7 ? QVariant(u"doc %1.pdf"_s.arg(i)) : QVariant()}});
    }
    testing::FixtureDatabase database(referentiel);
    QVERIFY2(database.ok(), qPrintable(database.error()));
    kelvane::Connection connection;
    connection.open(u"Referentiel.mdb"_s);
    const QList<kelvane::fulltext::Document> read = kelvane::fulltext::readDocuments(connection.columns());
    const QList<kelvane::fulltext::Document> expected = documentsByQuery(connection.handle());
    QCOMPARE(read.size(), 30);
    QCOMPARE(read.size(), expected.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        const kelvane::fulltext::Document &a = read[i], &b = expected[i];
        for (const auto &[x, y] : {std::pair(a.code, b.code), std::pair(a.reference, b.reference),
                                   std::pair(a.title, b.title), std::pair(a.complement, b.complement),
                                   std::pair(a.keywords1, b.keywords1), std::pair(a.keywords2, b.keywords2),
                                   std::pair(a.link, b.link)}) {
            QCOMPARE(x, y);
            QCOMPARE(x.isNull(), y.isNull());
        }
    }
}

void TestFindCommand::facets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("two natures, two decades")
        << u"beton"_s
        << QStringList{u"C1;NF EN 206;Béton., armé;;"_s,
                       u"C3;XP P18-545;Granulats;2;Le béton des granulats ., courants"_s,
                       u"# nature\tNormalisation\t1"_s, u"# nature\tRéglementation\t1"_s, u"# decade\t2010\t1"_s,
                       u"# decade\t2000\t1"_s};
    QTest::newRow("a year unknown: empty value, last")
        << u"courants"_s
        << QStringList{u"C2;NF EN 197-1;Ciments courants;;"_s,
                       u"C3;XP P18-545;Granulats;2;Le béton des granulats ., courants"_s,
                       u"# nature\tNormalisation\t1"_s, u"# nature\tRéglementation\t1"_s, u"# decade\t2010\t1"_s,
                       u"# decade\t\t1"_s};
    QTest::newRow("one document") << u"liant"_s
                                  << QStringList{u"C2;NF EN 197-1;Ciments courants;;"_s,
                                                 u"# nature\tRéglementation\t1"_s, u"# decade\t\t1"_s};
    QTest::newRow("nothing found: no facet") << u"zinc"_s << QStringList{};
}

void TestFindCommand::facets()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    const Run run = runFind(m_database->folder(), m_cache.path(), text, {u"--facets"_s});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, lines);
    // Only find takes the option.
    QProcess other;
    other.setWorkingDirectory(m_database->folder());
    other.start(QCoreApplication::applicationDirPath() + u"/kelvane-query"_s, {u"--facets"_s, u"tables"_s});
    QVERIFY(other.waitForFinished(60000));
    QCOMPARE(other.exitCode(), 2);
}

QTEST_MAIN(TestFindCommand)
#include "tst_findcommand.moc"
