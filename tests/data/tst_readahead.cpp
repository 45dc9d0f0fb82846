// SPDX-License-Identifier: GPL-3.0-or-later
// Rows made ahead on a thread of their own, by the query or from the
// tables' columns, from the file or from the start-up cache, and rows of the
// document join taken from the documents' rows, against the same query run
// when asked: the same columns, cells and order, and the same failure.
#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/DocumentJoinRows.h"
#include "data/DocumentQuery.h"
#include "data/DocumentsFromColumns.h"
#include "data/DocumentSql.h"
#include "data/Snapshot.h"
#include "FixtureDatabase.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// Lookup codes that no document uses and that no lookup row has, codes
// that differ by case only, Null codes and labels, empty texts, accents:
// every way a document meets its labels. With repeated lookup codes, a
// document is listed once per match.
fixtures::Referentiel awkwardJoins(bool repeatedCodes)
{
    fixtures::Referentiel ref = testing::baseReferentiel();
    ref.types.append({{u"codeTypeDoc"_s, u""_s}, {u"TypeDoc"_s, u"Sans code"_s}});
    ref.types.append({{u"codeTypeDoc"_s, u"T9"_s}, {u"TypeDoc"_s, QVariant()}});
    ref.types.append({{u"codeTypeDoc"_s, QVariant()}, {u"TypeDoc"_s, u"Sans code nul"_s}});
    ref.details.append({{u"codeTypeDocDétail"_s, u"d1"_s}, {u"TypeDocDétail"_s, u"Minuscule é"_s}});
    if (repeatedCodes) {
        ref.natures.append({{u"codeNatureDoc"_s, u"2"_s}, {u"NatureDoc"_s, u"Normalisation bis"_s}});
        ref.details.append({{u"codeTypeDocDétail"_s, u"D2"_s}, {u"TypeDocDétail"_s, u"Calcul bis"_s}});
    }
    const QStringList natures = {u"1"_s, u"2"_s, u"9"_s, QString()};
    const QStringList types = {u"T1"_s, u"T3"_s, u""_s, u"t1"_s, QString(), u"T9"_s};
    const QStringList details = {u"D1"_s, u"D2"_s, u"D4"_s, u"D7"_s, QString(), u"d1"_s};
    for (int i = 0; i < 40; ++i) {
        QVariantMap row = testing::document(u"C%1"_s.arg(i % 31), i % 7 ? u"Document %1"_s.arg(i % 13) : u""_s,
                                            details.at(i % details.size()),
                                            {{u"AnnéeEdition"_s, i % 5 ? QVariant(1990 + i % 3) : QVariant()},
                                             {u"ConceptionEtudes"_s, i % 2 == 0},
                                             {u"PrSol"_s, i % 3 == 0},
                                             {u"TrieDoc"_s, i % 4 ? QVariant(i % 3) : QVariant()},
                                             {u"dateversion"_s, i % 6 ? QVariant(u"2001-02-0%1"_s.arg(i % 9 + 1)) : QVariant()},
                                             {u"LienDoc"_s, i % 5 ? QVariant(u"doc %1.pdf"_s.arg(i)) : QVariant(u""_s)}});
        row.insert(u"NatureDoc"_s, natures.at(i % natures.size()));
        if (i % 11 == 0)
            row.insert(u"CodeDoc"_s, QVariant());
        row.insert(u"TypeDoc"_s, types.at(i % types.size()));
        ref.documents << row;
    }
    return ref;
}

// A first start's cache of the reference in the working directory (the
// trees do not matter here).
void writeStartupCache()
{
    Connection first;
    first.open(u"Referentiel.mdb"_s);
    first.saveStartupCache({});
    first.waitForStartupCache();
}

void compareRows(const Snapshot &ahead, const Snapshot &asked)
{
    QCOMPARE(ahead.columnCount(), asked.columnCount());
    QCOMPARE(ahead.rowCount(), asked.rowCount());
    for (int c = 0; c < asked.columnCount(); ++c) {
        QCOMPARE(ahead.columnName(c), asked.columnName(c));
        QCOMPARE(ahead.kind(c), asked.kind(c));
        for (int r = 0; r < asked.rowCount(); ++r) {
            QCOMPARE(ahead.isNull(r, c), asked.isNull(r, c));
            QCOMPARE(ahead.value(r, c), asked.value(r, c));
        }
    }
}

} // namespace

class TestReadAhead : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void sameRowsAsWhenAsked_data();
    void sameRowsAsWhenAsked();
    void sameFailureAsWhenAsked();
    void rowsNobodyTakes();
    void joinRowsFromTheDocumentsRows_data();
    void joinRowsFromTheDocumentsRows();
    void rowsOutliveTheirConnection_data();
    void rowsOutliveTheirConnection();

private:
    std::unique_ptr<QTemporaryDir> m_cacheHome;
};

void TestReadAhead::init()
{
    // Each test starts with an empty cache folder of its own.
    m_cacheHome = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CACHE_HOME", m_cacheHome->path().toUtf8());
}

void TestReadAhead::sameRowsAsWhenAsked_data()
{
    QTest::addColumn<bool>("fromCache");
    QTest::addColumn<bool>("fromColumns");
    QTest::addColumn<bool>("repeatedCodes");
    for (const bool fromCache : {false, true}) {
        for (const bool fromColumns : {false, true}) {
            for (const bool repeated : {false, true}) {
                QTest::addRow("%s, %s, %s", fromCache ? "cache" : "file", fromColumns ? "columns" : "query",
                              repeated ? "repeated codes" : "unique codes")
                    << fromCache << fromColumns << repeated;
            }
        }
    }
}

void TestReadAhead::sameRowsAsWhenAsked()
{
    QFETCH(bool, fromCache);
    QFETCH(bool, fromColumns);
    QFETCH(bool, repeatedCodes);
    testing::FixtureDatabase db(awkwardJoins(repeatedCodes));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    const QString projection = DocumentSql::documentProjection();
    if (fromCache)
        writeStartupCache();

    Connection reading;
    reading.open(u"Referentiel.mdb"_s);
    QCOMPARE(reading.startupCache() != nullptr, fromCache);
    // A lookup code listed twice leaves the rows to the query.
    const auto made = DocumentsFromColumns::projection(reading.columns(), reading.pool());
    QCOMPARE(made == nullptr, repeatedCodes);
    // Work that cannot make the rows leaves them to the query too.
    reading.readAhead(projection, [made, fromColumns] { return fromColumns ? made : nullptr; });
    const auto ahead = reading.run(projection, {});

    Connection asking;
    asking.open(u"Referentiel.mdb"_s);
    const auto asked = asking.run(projection, {});
    compareRows(*ahead, *asked);
    // A document joining two lookup rows is listed twice.
    QCOMPARE(asked->rowCount() > 40, repeatedCodes);
    // Rows taken once are shared like any other run.
    QCOMPARE(reading.run(projection, {}), ahead);
}

void TestReadAhead::sameFailureAsWhenAsked()
{
    testing::FixtureDatabase db(awkwardJoins(false));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    const QString broken = u"SELECT NoSuchColumn FROM RTableprincip"_s;
    Connection asking;
    asking.open(u"Referentiel.mdb"_s);
    QString expected;
    try {
        asking.run(broken, {});
    } catch (const DatabaseError &error) {
        expected = error.text();
    }
    QVERIFY(expected.contains(u"NoSuchColumn"_s));

    Connection reading;
    reading.open(u"Referentiel.mdb"_s);
    reading.readAhead(broken, [] { return std::shared_ptr<const Snapshot>(); });
    try {
        reading.run(broken, {});
        QFAIL("the query made ahead should have failed");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.text(), expected);
    }
}

void TestReadAhead::rowsNobodyTakes()
{
    // A start that fails after the read began drops it: the connection
    // waits for the thread before its columns go.
    testing::FixtureDatabase db(awkwardJoins(false));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    for (int i = 0; i < 20; ++i) {
        Connection connection;
        connection.open(u"Referentiel.mdb"_s);
        connection.readAhead(DocumentSql::documentProjection(),
                             [columns = &connection.columns(), pool = connection.pool()] {
                                 return DocumentsFromColumns::projection(*columns, pool);
                             });
    }
    Connection connection;
    connection.open(u"Referentiel.mdb"_s);
    QVERIFY(connection.run(DocumentSql::documentProjection(), {})->rowCount() > 0);
}

void TestReadAhead::joinRowsFromTheDocumentsRows_data()
{
    QTest::addColumn<bool>("repeatedCodes");
    QTest::newRow("unique codes") << false;
    QTest::newRow("repeated codes") << true;
}

void TestReadAhead::joinRowsFromTheDocumentsRows()
{
    QFETCH(bool, repeatedCodes);
    testing::FixtureDatabase db(awkwardJoins(repeatedCodes));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    Connection connection;
    connection.open(u"Referentiel.mdb"_s);
    const auto documents = connection.run(DocumentSql::documentProjection(), {});
    compareRows(*DocumentJoinRows::inFileOrder(*documents),
                *connection.run(documentSelection({}, DocumentOrder::File), {}));
    const auto counted = connection.run(DocumentSql::countQuery({}), {});
    compareRows(*DocumentJoinRows::count(*documents), *counted);
    QVERIFY(counted->integer(0, 0) < documents->rowCount()); // some codes are Null

    // Kept rows are what the next run takes.
    const auto kept = DocumentJoinRows::count(*documents);
    connection.keepRows(DocumentSql::countQuery(u"1 = 0"_s), kept);
    QCOMPARE(connection.run(DocumentSql::countQuery(u"1 = 0"_s), {}), kept);
}

void TestReadAhead::rowsOutliveTheirConnection_data()
{
    QTest::addColumn<bool>("fromCache");
    QTest::newRow("file") << false;
    QTest::newRow("cache") << true;
}

// The documents' texts lie in the columns (the reader's shared memory, or
// the cache's mapping): rows kept after their connection is gone still
// read them.
void TestReadAhead::rowsOutliveTheirConnection()
{
    QFETCH(bool, fromCache);
    testing::FixtureDatabase db(awkwardJoins(false));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    const QString projection = DocumentSql::documentProjection();
    if (fromCache)
        writeStartupCache();
    // Asked first, so that nothing is mapped again where the rows' texts were.
    Connection asking;
    asking.open(u"Referentiel.mdb"_s);
    const auto asked = asking.run(projection, {});
    std::shared_ptr<const Snapshot> kept;
    {
        Connection reading;
        reading.open(u"Referentiel.mdb"_s);
        QCOMPARE(reading.startupCache() != nullptr, fromCache);
        kept = DocumentsFromColumns::projection(reading.columns(), reading.pool());
        QVERIFY(kept);
    }
    compareRows(*kept, *asked);
}

QTEST_GUILESS_MAIN(TestReadAhead)
#include "tst_readahead.moc"
