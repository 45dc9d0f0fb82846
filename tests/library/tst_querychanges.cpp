// SPDX-License-Identifier: GPL-3.0-or-later
// kelvane-query changes and search --saved, run as processes on real Jet 4
// references written into one folder one version after the other, with
// real PDFs beside them.
#include "FixtureDatabase.h"
#include "library/SavedSearches.h"
#include "ReferentielSchema.h"
#include "TestPdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Outcome of one kelvane-query process. An exit code of -1 means the process timed out or did not
// exit normally, so no test can mistake either case for a real status.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Réfdoc, AnnéeEdition and LienDoc are inserted after `more` is applied, so they win over entries
// of the same name in it. LienDoc is the code lowercased, so "A" gives "a".
QVariantMap doc(const QString &code, int year, std::initializer_list<std::pair<QString, QVariant>> more = {})
{
    QVariantMap row = testing::document(code, u"Titre "_s + code, u"D1"_s, more);
    row.insert(u"Réfdoc"_s, u"NF "_s + code);
    row.insert(u"AnnéeEdition"_s, year);
    row.insert(u"LienDoc"_s, code.toLower());
    return row;
}

} // namespace

class TestQueryChanges : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void changesBetweenTwoVersions();
    void damagedRecordIsToldAndSetAside();
    void savedSearch_data();
    void savedSearch();

private:
    // Without a folder the process runs in m_reference, the folder holding Referentiel.mdb; no
    // path to the reference is passed as an argument.
    Run query(const QStringList &arguments, const QString &folder = {});
    void writeVersion(const QList<QVariantMap> &documents);

    // Shared by every test in this class, so records left by one run are still there for the next
    // run and the next test.
    QTemporaryDir m_home;
    QTemporaryDir m_reference;
};

Run TestQueryChanges::query(const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder.isEmpty() ? m_reference.path() : folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Children get the same XDG_DATA_HOME that initTestCase gives this process, so the
    // SavedSearches written here and the records the tool keeps end up under one home.
    environment.insert(u"XDG_DATA_HOME"_s, m_home.path());
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationDirPath() + u"/kelvane-query"_s, arguments);
    // With its input closed, a child that reads standard input sees end of file instead of
    // waiting.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return {};
    // Standard error is trimmed, so it can be compared exactly, or with an empty string,
    // regardless of any trailing newline.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError()).trimmed()};
}

void TestQueryChanges::writeVersion(const QList<QVariantMap> &documents)
{
    fixtures::Referentiel referentiel = testing::baseReferentiel();
    // Each version keeps the base referentiel and replaces only its documents, overwriting the
    // same Referentiel.mdb.
    referentiel.documents = documents;
    QString error;
    QVERIFY2(fixtures::writeReferentiel(m_reference.filePath(u"Referentiel.mdb"_s), referentiel, &error),
             qPrintable(error));
}

void TestQueryChanges::initTestCase()
{
    QVERIFY(m_home.isValid() && m_reference.isValid());
    // Set before any SavedSearches object is created in this process.
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    QVERIFY(QDir(m_reference.path()).mkdir(u"doc"_s));
}

void TestQueryChanges::changesBetweenTwoVersions()
{
    const QString pdfs = m_reference.filePath(u"doc/"_s);
    QVERIFY(testing::writeTextPdf(pdfs + u"a.pdf"_s, {u"A"_s}));
    QVERIFY(testing::writeTextPdf(pdfs + u"d.pdf"_s, {u"D"_s}));
    // Only A and D have a PDF in doc/.
    writeVersion({doc(u"A"_s, 2000), doc(u"B"_s, 2001), doc(u"C"_s, 2002), doc(u"D"_s, 2003),
                  doc(u"F"_s, 2004, {{u"dateversion"_s, u"2010-05-06"_s}})});

    // The first opening is recorded silently, and so is an unchanged one.
    for (int n = 0; n < 2; ++n) {
        const Run first = query({u"changes"_s});
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(first.out, QByteArray());
        QCOMPARE(first.err, QString());
    }

    // The next version: A revised (edition), B withdrawn, C retitled only,
    // D given another PDF, E new, F revised (version date).
    QVERIFY(testing::writeTextPdf(pdfs + u"d.pdf"_s, {u"D, deuxième édition"_s, u"Page 2"_s}));
    // C keeps its code, year and PDF but gets a new title. No line for C appears in the expected
    // output, so a change of title alone is not reported.
    writeVersion({doc(u"A"_s, 2010), doc(u"C"_s, 2002, {{u"IntituléDoc"_s, u"Nouveau titre"_s}}), doc(u"D"_s, 2003),
                  doc(u"E"_s, 2005), doc(u"F"_s, 2004, {{u"dateversion"_s, u"2011-05-06"_s}})});
    // Each line is code;reference;title;change. Revised, new and new-PDF entries come in code
    // order, and the withdrawn B comes after them.
    const QByteArray expected = u"A;NF A;Titre A;révisé\n"
                                "D;NF D;Titre D;nouveau PDF\n"
                                "E;NF E;Titre E;nouveau\n"
                                "F;NF F;Titre F;révisé\n"
                                "B;NF B;Titre B;retiré\n"_s.toUtf8();
    // Run twice: the same list, between the last two versions seen.
    for (int n = 0; n < 2; ++n) {
        const Run run = query({u"changes"_s});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, expected);
    }
}

void TestQueryChanges::damagedRecordIsToldAndSetAside()
{
    // A folder of its own, so its record is separate from the one the previous test left in the
    // same home.
    QTemporaryDir folder;
    fixtures::Referentiel referentiel = testing::baseReferentiel();
    referentiel.documents = {doc(u"A"_s, 2000)};
    QVERIFY(fixtures::writeReferentiel(folder.filePath(u"Referentiel.mdb"_s), referentiel));
    QCOMPARE(query({u"changes"_s}, folder.path()).exitCode, 0);
    // Damage the record the first run left, then run again.
    const QStringList stores
        = QDir(m_home.filePath(u"kelvane/references"_s)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    bool damaged = false;
    for (const QString &store : stores) {
        QFile record(m_home.filePath(u"kelvane/references/"_s + store + u"/documents.current"_s));
        QVERIFY(record.open(QIODevice::ReadOnly));
        // The previous test's record also lists NF A, but it holds five documents. The size cap
        // picks the record with A alone, and any other store is skipped.
        if (!record.readAll().contains("\tNF A\t") || record.size() > 200)
            continue;
        record.close();
        QVERIFY(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The record is left with a header line alone.
        record.write("KELVANE-DOCUMENTS 1 7\n");
        damaged = true;
    }
    QVERIFY(damaged);
    const Run run = query({u"changes"_s}, folder.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray()); // recorded afresh, as a first opening
    // The warning names the damaged file and says it was set aside, yet the exit code stays 0.
    QVERIFY2(run.err.contains(u"documents.current"_s) && run.err.contains(u"mis de côté"_s), qPrintable(run.err));
}

void TestQueryChanges::savedSearch_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("error");
    // Only E, from 2015, lies within 2010–2020.
    QTest::newRow("years") << u"Récents"_s << QStringList{u"E"_s} << QString();
    // C has Réalisation set to true and E falls in the year range, while A matches neither.
    QTest::newRow("flag OU years") << u"Réalisation ou récents"_s << QStringList{u"C"_s, u"E"_s} << QString();
    QTest::newRow("unknown name") << u"Inconnue"_s << QStringList{}
                                  << u"Aucune recherche enregistrée ne s'appelle « Inconnue »."_s;
    // Saving a search on an unknown field succeeds. Only running it against this reference reports
    // the field.
    QTest::newRow("field gone from the reference")
        << u"Champ disparu"_s << QStringList{} << u"« Disparu » n'est pas un champ de recherche de ce référentiel."_s;
}

void TestQueryChanges::savedSearch()
{
    QFETCH(QString, name);
    QFETCH(QStringList, codes);
    QFETCH(QString, error);
    QTemporaryDir folder;
    fixtures::Referentiel referentiel = testing::baseReferentiel();
    referentiel.documents = {doc(u"A"_s, 1990), doc(u"C"_s, 1995, {{u"Réalisation"_s, true}}), doc(u"E"_s, 2015)};
    QVERIFY(fixtures::writeReferentiel(folder.filePath(u"Referentiel.mdb"_s), referentiel));

    // Every row saves the same three names again, and each save still returns no error, so saving
    // over an existing name is accepted.
    kelvane::library::SavedSearches searches;
    searches.load();
    const kelvane::search::Criterion years{{}, u"AnnéeEdition"_s, u"Entre: 2010 et 2020"_s, {}};
    QCOMPARE(searches.save(u"Récents"_s, {years}), QString());
    // The second criterion carries "OU" in its first member, which joins it to the criterion
    // before it.
    QCOMPARE(searches.save(u"Réalisation ou récents"_s,
                           {{{}, u"Réalisation"_s, u"Vrai"_s, {}}, {u"OU"_s, years.field, years.condition, {}}}),
             QString());
    QCOMPARE(searches.save(u"Champ disparu"_s, {{{}, u"Disparu"_s, u"x"_s, {}}}), QString());

    const Run run = query({u"search"_s, u"--saved"_s, name}, folder.path());
    if (!error.isEmpty()) {
        // A refusal gives status 1, exactly the message on standard error, and nothing on standard
        // output.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, error);
        QCOMPARE(run.out, QByteArray());
        return;
    }
    QCOMPARE(run.exitCode, 0);
    // The count of matches goes to standard error, so standard output holds only the header and
    // the rows.
    QCOMPARE(run.err, u"count=%1"_s.arg(codes.size()));
    QList<QByteArray> lines = run.out.split('\n');
    lines.removeFirst(); // the header
    lines.removeLast();  // after the last CR LF
    QStringList found;
    for (const QByteArray &line : std::as_const(lines))
        found << QString::fromLatin1(line.left(line.indexOf(';')));
    // Sorted, because the order of the output rows is not part of what is checked.
    found.sort();
    QCOMPARE(found, codes);
}

QTEST_MAIN(TestQueryChanges)
#include "tst_querychanges.moc"
