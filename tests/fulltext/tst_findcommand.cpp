// kelvane-query find end to end: a real reference database and real PDFs,
// the lines on stdout, the index in the cache folder the environment names.
#include "FixtureDatabase.h"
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

Run runFind(const QString &workingDir, const QString &cache, const QString &text)
{
    QProcess process;
    process.setWorkingDirectory(workingDir);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CACHE_HOME"_s, cache);
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationDirPath() + u"/kelvane-query"_s, {u"find"_s, text});
    if (!process.waitForFinished(60000))
        return {};
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            out.split(u'\n', Qt::SkipEmptyParts), QString::fromUtf8(process.readAllStandardError()).trimmed()};
}

} // namespace

class TestFindCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void find_data();
    void find();
    void indexStaysOutOfTheReferenceFolder();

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
                          {{u"Réfdoc"_s, u"NF EN 197-1"_s}, {u"MotCles2"_s, u"liant"_s}}),
        testing::document(u"C3"_s, u"Granulats"_s, u"D3"_s, {{u"Réfdoc"_s, u"XP P18-545"_s}}),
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

QTEST_MAIN(TestFindCommand)
#include "tst_findcommand.moc"
