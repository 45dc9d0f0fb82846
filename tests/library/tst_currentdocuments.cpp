// SPDX-License-Identifier: GPL-3.0-or-later
// The documents of a reference read from its columns, off the window's
// thread, against the same documents read by the query they stand for: on
// the sample and on a generated reference with odd values (nulls, empty
// texts, dates with and without a time at the ends of Jet's range, numbers
// at their limits, characters outside every code page), field by field;
// a snapshot recorded from the query sees no change from the columns; and
// the watch that reads them.
#include "data/Connection.h"
#include "data/Snapshot.h"
#include "Generated.h"
#include "library/ChangeHistory.h"
#include "library/ChangeWatch.h"
#include "library/CurrentDocuments.h"
#include "library/LibraryPaths.h"
#include "library/SnapshotFormat.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using namespace Qt::StringLiterals;
using namespace kelvane;
using namespace kelvane::library;

namespace {

// Enters a reference folder for the life of the object: the document folder
// is found from the working directory.
class InFolder {
public:
    explicit InFolder(const QString &folder) : m_previous(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~InFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

QVariantMap odd(const QString &code, std::initializer_list<std::pair<QString, QVariant>> fields)
{
    QVariantMap row{{u"CodeDoc"_s, code}, {u"NatureDoc"_s, u"N1"_s}};
    for (const auto &[name, value] : fields)
        row.insert(name, value);
    return row;
}

QDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// Outside Latin-1 and Windows-1252, the latter's own characters, C1
// controls, a character beyond the BMP, combining marks, a tab and spaces
// at both ends.
const QString OddTitle = u"  Œuvre « €uro » ‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ \u0081\u008d\u009d ½ 中文 𝄞 e\u0301\tfin  "_s;

QList<QVariantMap> oddDocuments()
{
    return {
        odd(u"ODD-NULLS"_s, {}),
        odd(u"ODD-EMPTY"_s, {{u"Réfdoc"_s, u""_s}, {u"IntituléDoc"_s, u""_s}, {u"LienDoc"_s, u""_s}}),
        odd(u"ODD-TIME"_s,
            {{u"dateversion"_s, at(2013, 4, 5, 13, 45, 7)}, {u"AnnéeEdition"_s, -1}, {u"IntituléDoc"_s, OddTitle}}),
        odd(u"ODD-SECOND"_s, {{u"dateversion"_s, at(2001, 1, 1, 0, 0, 1)}, {u"AnnéeEdition"_s, 0}}),
        odd(u"ODD-ZERO"_s, {{u"dateversion"_s, at(1899, 12, 30)}, {u"Réfdoc"_s, u"\tNF P 18-201 "_s}}),
        odd(u"ODD-FIRST"_s, {{u"dateversion"_s, at(100, 1, 1)}, {u"AnnéeEdition"_s, 2147483647}}),
        odd(u"ODD-LAST"_s,
            {{u"dateversion"_s, at(9999, 12, 31, 23, 59, 59)}, {u"AnnéeEdition"_s, std::numeric_limits<int>::min()}}),
        odd(u"ODD-LINK"_s, {{u"LienDoc"_s, u"dossier/Sous dossier/é ü"_s}, {u"Réfdoc"_s, OddTitle.left(40)}}),
        odd(u"ODD-NULLS"_s, {{u"IntituléDoc"_s, u"le même code, deux fois"_s}}),
    };
}

// A field of a document, named for a failure's message.
QString field(const DocumentState &d, int index)
{
    const QString fields[] = {d.code, d.ref, d.title, d.year, d.version, d.link, d.pdf};
    return fields[index];
}

const char *const FieldNames[] = {"CodeDoc", "Réfdoc", "IntituléDoc", "AnnéeEdition", "dateversion", "LienDoc", "pdf"};

} // namespace

class TestCurrentDocuments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void statesFromColumns_data();
    void statesFromColumns();
    void oddValuesAsTheQueryWritesThem();
    void snapshotOfTheQuerySeesNoChange();
    void watchReadsTheColumns();
    void stoppedWatchTellsNothing();

private:
    QTemporaryDir m_home;
    QTemporaryDir m_odd; // a generated reference with odd documents, a few PDFs beside it
};

void TestCurrentDocuments::initTestCase()
{
    QVERIFY(m_home.isValid() && m_odd.isValid());
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    fixtures::Referentiel referentiel = fixtures::generated(3000, 31);
    // Among the generated ones, so that the reading is not over at the end.
    const QList<QVariantMap> odd = oddDocuments();
    for (qsizetype i = 0; i < odd.size(); ++i)
        referentiel.documents.insert(referentiel.documents.size() / 2 + i, odd[i]);
    QString error;
    QVERIFY2(fixtures::writeReferentiel(m_odd.filePath(u"Referentiel.mdb"_s), referentiel, &error), qPrintable(error));
    QVERIFY(QDir(m_odd.path()).mkpath(u"doc/dossier/Sous dossier"_s));
    int pdfs = 0;
    for (const QVariantMap &row : std::as_const(referentiel.documents)) {
        const QString link = row.value(u"LienDoc"_s).toString();
        if (link.isEmpty() || (pdfs++ % 7 != 0 && !link.startsWith(u"dossier/"_s)))
            continue;
        QFile pdf(m_odd.filePath(u"doc/"_s + link + u".pdf"_s));
        QVERIFY2(pdf.open(QIODevice::WriteOnly) && pdf.write("%PDF-1.4\n") > 0, qPrintable(pdf.fileName()));
    }
}

void TestCurrentDocuments::statesFromColumns_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("sample") << QStringLiteral(KELVANE_SAMPLE_DIR);
    QTest::newRow("generated, odd values") << m_odd.path();
}

void TestCurrentDocuments::statesFromColumns()
{
    QFETCH(QString, folder);
    const InFolder in(folder);
    Connection connection;
    connection.open(u"Referentiel.mdb"_s);
    // The columns first, the query after: it fills the copy's table from them.
    const DocumentStates fromColumns = documentStates(connection.columns());
    const DocumentStates fromQuery = documentStates(*documentRows(connection));
    QVERIFY(fromQuery.size() > 10);
    QCOMPARE(fromColumns.size(), fromQuery.size());
    int stamped = 0;
    for (qsizetype row = 0; row < fromQuery.size(); ++row) {
        for (int i = 0; i < 7; ++i) {
            const QString got = field(fromColumns[row], i), expected = field(fromQuery[row], i);
            QVERIFY2(got == expected && got.isNull() == expected.isNull(),
                     qPrintable(u"row %1 (%2), %3: « %4 » instead of « %5 »"_s.arg(row).arg(
                         fromQuery[row].code, QString::fromUtf8(FieldNames[i]), got, expected)));
        }
        stamped += !fromQuery[row].pdf.isEmpty();
    }
    QVERIFY(stamped > 0);
    QCOMPARE(encodeSnapshot(fromColumns), encodeSnapshot(fromQuery));
}

void TestCurrentDocuments::oddValuesAsTheQueryWritesThem()
{
    // The odd documents did reach the comparison above with the values meant.
    const InFolder in(m_odd.path());
    Connection connection;
    connection.open(u"Referentiel.mdb"_s);
    QHash<QString, DocumentState> byCode;
    for (const DocumentState &d : documentStates(connection.columns(), false)) {
        if (d.code.startsWith(u"ODD-"_s) && !byCode.contains(d.code))
            byCode.insert(d.code, d);
    }
    QCOMPARE(byCode.size(), 8);
    QCOMPARE(byCode[u"ODD-NULLS"_s], (DocumentState{u"ODD-NULLS"_s, {}, {}, {}, {}, {}, {}}));
    QCOMPARE(byCode[u"ODD-TIME"_s].version, u"05/04/2013 13:45:07"_s);
    QCOMPARE(byCode[u"ODD-TIME"_s].year, u"-1"_s);
    QCOMPARE(byCode[u"ODD-TIME"_s].title, OddTitle);
    QCOMPARE(byCode[u"ODD-SECOND"_s].version, u"01/01/2001 00:00:01"_s);
    QCOMPARE(byCode[u"ODD-SECOND"_s].year, u"0"_s);
    QCOMPARE(byCode[u"ODD-ZERO"_s].version, u"30/12/1899"_s);
    QCOMPARE(byCode[u"ODD-ZERO"_s].ref, u"\tNF P 18-201 "_s);
    QCOMPARE(byCode[u"ODD-FIRST"_s].year, u"2147483647"_s);
    QCOMPARE(byCode[u"ODD-LAST"_s].version, u"31/12/9999 23:59:59"_s);
    QCOMPARE(byCode[u"ODD-LAST"_s].year, u"-2147483648"_s);
    QCOMPARE(byCode[u"ODD-LINK"_s].link, u"dossier/Sous dossier/é ü"_s);
}

void TestCurrentDocuments::snapshotOfTheQuerySeesNoChange()
{
    const InFolder in(m_odd.path());
    QTemporaryDir reference;
    QVERIFY(reference.isValid());
    const QString store = referenceStore(reference.path());
    Connection connection;
    connection.open(u"Referentiel.mdb"_s);
    const DocumentStates fromColumns = documentStates(connection.columns());
    QVERIFY(recordOpening(store, documentStates(*documentRows(connection))).firstOpening);
    QFile recorded(currentSnapshotPath(store));
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    const QByteArray before = recorded.readAll();
    recorded.close();

    const ChangeReport report = recordOpening(store, fromColumns);
    QVERIFY(!report.firstOpening);
    QVERIFY(!report.fresh);
    QVERIFY(report.changes.isEmpty());
    QVERIFY2(report.notices.isEmpty(), qPrintable(report.notices.join(u'\n')));
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    QCOMPARE(recorded.readAll(), before);
    QVERIFY(!QFile::exists(previousSnapshotPath(store)));
}

void TestCurrentDocuments::watchReadsTheColumns()
{
    const InFolder in(m_odd.path());
    QTemporaryDir reference;
    QVERIFY(reference.isValid());
    const QString store = referenceStore(reference.path());
    Connection connection;
    connection.open(u"Referentiel.mdb"_s);
    const DocumentStates expected = documentStates(*documentRows(connection));
    QVERIFY(recordOpening(store, expected).firstOpening);

    ChangeWatch watch;
    QSignalSpy finished(&watch, &ChangeWatch::finished);
    QSignalSpy failed(&watch, &ChangeWatch::failed);
    watch.start(store, &connection.columns());
    QVERIFY(finished.wait(60000));
    QCOMPARE(failed.count(), 0);
    const auto report = finished[0][0].value<ChangeReport>();
    QVERIFY(!report.firstOpening && !report.fresh && report.changes.isEmpty());
    const auto current = finished[0][1].value<std::shared_ptr<const CurrentReference>>();
    QVERIFY(current);
    QCOMPARE(current->documents, expected);
    QCOMPARE(current->documents.value(current->codes.find(u"ODD-TIME"_s)).code, u"ODD-TIME"_s);
    QCOMPARE(current->documents[current->codes.find(u"ODD-NULLS"_s)].title, QString()); // the first of the two
    // Each file by the name the opener gives it and by its absolute path.
    const DocumentsByFile &files = current->files;
    const QString opened = u"./doc/dossier/Sous dossier/é ü.pdf"_s;
    QVERIFY(files.contains(documentFileKey(opened)));
    QCOMPARE(files.value(documentFileKey(QDir::current().absoluteFilePath(opened))),
             files.value(documentFileKey(opened)));
    QCOMPARE(expected[files.value(documentFileKey(opened))].code, u"ODD-LINK"_s);
    QCOMPARE(files.size(), documentsByFile(expected).size());
}

void TestCurrentDocuments::stoppedWatchTellsNothing()
{
    const InFolder in(m_odd.path());
    QTemporaryDir reference;
    QVERIFY(reference.isValid());
    Connection connection;
    connection.open(u"Referentiel.mdb"_s);
    {
        ChangeWatch watch;
        QSignalSpy finished(&watch, &ChangeWatch::finished);
        watch.start(referenceStore(reference.path()), &connection.columns());
        watch.stop();
        // Whether it was stopped early or late, nothing comes after stop().
        QTest::qWait(200);
        QCOMPARE(finished.count(), 0);
        // Started again, it goes to its end.
        watch.start(referenceStore(reference.path()), &connection.columns());
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.count(), 1);
    }
}

QTEST_GUILESS_MAIN(TestCurrentDocuments)
#include "tst_currentdocuments.moc"
