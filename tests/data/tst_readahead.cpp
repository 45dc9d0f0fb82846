// Rows read ahead on a thread of their own, from a copy of the database or
// from the start-up cache, against the same query run when asked: the same
// columns, cells and order, and the same failure.
#include "Connection.h"
#include "DatabaseError.h"
#include "DocumentSql.h"
#include "FixtureDatabase.h"
#include "Snapshot.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// Lookup codes that repeat, that no document uses and that no lookup row
// has, Null codes and empty texts: every way a document meets its labels.
fixtures::Referentiel awkwardJoins()
{
    fixtures::Referentiel ref = testing::baseReferentiel();
    ref.natures.append({{u"codeNatureDoc"_s, u"2"_s}, {u"NatureDoc"_s, u"Normalisation bis"_s}});
    ref.types.append({{u"codeTypeDoc"_s, u""_s}, {u"TypeDoc"_s, u"Sans code"_s}});
    ref.details.append({{u"codeTypeDocDétail"_s, u"D2"_s}, {u"TypeDocDétail"_s, u"Calcul bis"_s}});
    const QStringList natures = {u"1"_s, u"2"_s, u"9"_s, QString()};
    const QStringList types = {u"T1"_s, u"T3"_s, u""_s, u"t1"_s, QString()};
    const QStringList details = {u"D1"_s, u"D2"_s, u"D4"_s, u"D7"_s, QString()};
    for (int i = 0; i < 40; ++i) {
        QVariantMap row = testing::document(u"C%1"_s.arg(i % 31), i % 7 ? u"Document %1"_s.arg(i % 13) : u""_s,
                                            details.at(i % details.size()),
                                            {{u"AnnéeEdition"_s, i % 5 ? QVariant(1990 + i % 3) : QVariant()},
                                             {u"ConceptionEtudes"_s, i % 2 == 0},
                                             {u"PrSol"_s, i % 3 == 0}});
        row.insert(u"NatureDoc"_s, natures.at(i % natures.size()));
        row.insert(u"TypeDoc"_s, types.at(i % types.size()));
        ref.documents << row;
    }
    return ref;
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
    QTest::newRow("copy read from the file") << false;
    QTest::newRow("copy from the start-up cache") << true;
}

void TestReadAhead::sameRowsAsWhenAsked()
{
    QFETCH(bool, fromCache);
    testing::FixtureDatabase db(awkwardJoins());
    QVERIFY2(db.ok(), qPrintable(db.error()));
    const QString projection = DocumentSql::documentProjection();
    if (fromCache) {
        Connection first;
        first.open(u"Referentiel.mdb"_s);
        first.saveStartupCache({});
        first.waitForStartupCache();
    }

    Connection reading;
    reading.setReadAhead({projection});
    reading.open(u"Referentiel.mdb"_s);
    QCOMPARE(reading.startupCache() != nullptr, fromCache);
    const auto ahead = reading.run(projection, {});

    Connection asking;
    asking.open(u"Referentiel.mdb"_s);
    const auto asked = asking.run(projection, {});
    compareRows(*ahead, *asked);
    // Duplicate lookup codes repeat documents: the join is really exercised.
    QVERIFY(asked->rowCount() > 40);
    // Rows taken once are shared like any other run.
    QCOMPARE(reading.run(projection, {}), ahead);
}

void TestReadAhead::sameFailureAsWhenAsked()
{
    testing::FixtureDatabase db(awkwardJoins());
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
    reading.setReadAhead({broken});
    reading.open(u"Referentiel.mdb"_s); // the failure waits for the rows to be asked for
    try {
        reading.run(broken, {});
        QFAIL("the query read ahead should have failed");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.text(), expected);
    }
}

void TestReadAhead::rowsNobodyTakes()
{
    // A start that fails after the read began drops it: the connection goes
    // away at once, thread and copy with it.
    testing::FixtureDatabase db(awkwardJoins());
    QVERIFY2(db.ok(), qPrintable(db.error()));
    for (int i = 0; i < 20; ++i) {
        Connection connection;
        connection.setReadAhead({DocumentSql::documentProjection()});
        connection.open(u"Referentiel.mdb"_s);
    }
    Connection connection;
    connection.open(u"Referentiel.mdb"_s);
    QVERIFY(connection.run(DocumentSql::documentProjection(), {})->rowCount() > 0);
}

QTEST_GUILESS_MAIN(TestReadAhead)
#include "tst_readahead.moc"
