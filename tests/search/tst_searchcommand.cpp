// SPDX-License-Identifier: GPL-3.0-or-later
// kelvane-query search end to end: criteria on stdin, the results as the
// CSV export writes them on stdout, the count or the error on stderr.
#include "SearchFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

Run runSearch(const QString &workingDir, const QByteArray &criteria)
{
    QProcess process;
    process.setWorkingDirectory(workingDir);
    process.start(QCoreApplication::applicationDirPath() + u"/kelvane-query"_s, {u"search"_s});
    if (!process.waitForStarted())
        return {};
    process.write(criteria);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError()).trimmed()};
}

} // namespace

class TestSearchCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void search_data();
    void search();
    void noDatabase();

private:
    QTemporaryDir m_dir;
};

void TestSearchCommand::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(searchfixture::writeInto(m_dir.path(), &error), qPrintable(error));
}

void TestSearchCommand::search_data()
{
    QTest::addColumn<QByteArray>("criteria");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("error");

    QTest::newRow("no criteria") << QByteArray()
                                 << QStringList{u"D01"_s, u"D02"_s, u"D03"_s, u"D04"_s, u"D05"_s, u"D06"_s, u"D07"_s}
                                 << QString();
    QTest::newRow("flag OU flag") << QByteArray("\tLivraison\tVrai\r\nOU\tfiches\tVrai\n")
                                  << QStringList{u"D01"_s, u"D02"_s, u"D04"_s} << QString();
    QTest::newRow("list code exact") << QByteArray("\tNatureDoc\t1\n") << QStringList{u"D01"_s} << QString();
    QTest::newRow("title, accents folded") << u"\tIntituléDoc\tÉLEVÉE\n"_s.toUtf8() << QStringList{u"D03"_s}
                                           << QString();
    QTest::newRow("title typed without accents") << u"\tIntituléDoc\tbeton\n"_s.toUtf8()
                                                 << QStringList{u"D01"_s, u"D03"_s} << QString();
    QTest::newRow("oe typed for œ") << u"\tIntituléDoc\toeuvre\n"_s.toUtf8() << QStringList{u"D07"_s} << QString();
    QTest::newRow("years ET text") << u"ET\tAnnéeEdition\tEntre: 1990 et 2017\nET\tRéfdoc\tna\n"_s.toUtf8()
                                   << QStringList{u"D02"_s} << QString();
    QTest::newRow("unknown field") << QByteArray("\tInconnu\tx\n") << QStringList{}
                                   << u"ligne 1 : « Inconnu » n'est pas un champ de recherche."_s;
    QTest::newRow("malformed line") << QByteArray("\tLivraison\n") << QStringList{}
                                    << u"ligne 1 : liaison, champ et condition séparés par des tabulations attendus."_s;
    QTest::newRow("bad link") << QByteArray("\tLivraison\tVrai\nSAUF\tfiches\tVrai\n") << QStringList{}
                              << u"Liaison « SAUF » invalide pour le critère 2 : « ET » ou « OU » attendu."_s;
}

void TestSearchCommand::search()
{
    QFETCH(QByteArray, criteria);
    QFETCH(QStringList, codes);
    QFETCH(QString, error);
    const Run run = runSearch(m_dir.path(), criteria);
    if (!error.isEmpty()) {
        QVERIFY(run.exitCode > 0);
        QCOMPARE(run.err, error);
        QVERIFY(run.out.isEmpty());
        return;
    }
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, u"count=%1"_s.arg(codes.size()));

    QList<QByteArray> lines = run.out.split('\n');
    QCOMPARE(lines.takeLast(), QByteArray()); // every line ends with CR LF
    for (const QByteArray &line : std::as_const(lines))
        QVERIFY(line.endsWith('\r'));
    // The header names the result fields in Windows-1252.
    QVERIFY(lines.first().startsWith("CodeDoc;DateVersion;Ann\xe9" "eEdition;"));
    QStringList found;
    for (qsizetype i = 1; i < lines.size(); ++i)
        found << QString::fromLatin1(lines[i].left(lines[i].indexOf(';')));
    found.sort();
    QCOMPARE(found, codes);
}

void TestSearchCommand::noDatabase()
{
    QTemporaryDir empty;
    const Run run = runSearch(empty.path(), "\tLivraison\tVrai\n");
    QVERIFY(run.exitCode > 0);
    QVERIFY(!run.err.isEmpty());
    QVERIFY(run.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestSearchCommand)
#include "tst_searchcommand.moc"
