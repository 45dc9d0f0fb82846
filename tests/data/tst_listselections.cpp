// SPDX-License-Identifier: GPL-3.0-or-later
// The document lists' selections worked out in one pass, from the tables'
// columns and by one query, against each list's own query: the same rowids
// in the same order on generated references where flags and the data-sheet
// mark may be Null and the sort keys tie.
#include "data/Connection.h"
#include "data/DocumentSql.h"
#include "data/ListSelections.h"
#include "FixtureDatabase.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

const QStringList Flags = {u"ExigencesHabitabilité"_s, u"ConceptionEtudes"_s, u"Réalisation"_s, u"Livraison"_s,
                           u"NiveauDoc1"_s, u"NiveauDoc2"_s, u"NiveauDoc3"_s, u"NiveauDoc4"_s,
                           u"NiveauDoca"_s, u"NiveauDocx"_s, u"Laboratoire"_s};

QVariant pick(QRandomGenerator &random, const QVariantList &values)
{
    return values.at(random.bounded(int(values.size())));
}

fixtures::Referentiel generated(quint32 seed)
{
    QRandomGenerator random(seed);
    fixtures::Referentiel ref = testing::baseReferentiel();
    const QVariantList marks = {true, false, QVariant()};
    const QVariantList orders = {1, 2, 2, -5, QVariant()};
    const QVariantList years = {1990, 2004, 2004, QVariant()};
    for (int i = 0; i < 60; ++i) {
        QVariantMap row = testing::document(u"C%1"_s.arg(i), u"Document %1"_s.arg(i), QString());
        row.insert(u"fiches"_s, pick(random, marks));
        row.insert(u"TrieDoc"_s, pick(random, orders));
        row.insert(u"AnnéeEdition"_s, pick(random, years));
        for (const QString &flag : Flags)
            row.insert(flag, pick(random, marks));
        ref.documents << row;
    }
    // One flag no document has set: its list is empty.
    for (QVariantMap &row : ref.documents)
        row.insert(u"NiveauDoc4"_s, QVariant());
    return ref;
}

} // namespace

class TestListSelections : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameRowsAsEachListsQuery_data();
    void sameRowsAsEachListsQuery();
};

void TestListSelections::sameRowsAsEachListsQuery_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<RowsSource>("source");
    for (quint32 seed = 1; seed <= 8; ++seed) {
        QTest::addRow("seed %u, columns", seed) << seed << RowsSource::Columns;
        QTest::addRow("seed %u, query", seed) << seed << RowsSource::Query;
    }
}

void TestListSelections::sameRowsAsEachListsQuery()
{
    QFETCH(quint32, seed);
    QFETCH(RowsSource, source);
    testing::FixtureDatabase db(generated(seed));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    Connection connection;
    connection.open(u"Referentiel.mdb"_s);
    const QStringList lists = Flags + QStringList{QString()}; // the data sheets last
    const auto selections = listSelections(connection, lists, source);
    QCOMPARE(selections.size(), std::size_t(lists.size()));

    int picked = 0;
    for (int i = 0; i < lists.size(); ++i) {
        const QString condition = lists[i].isEmpty() ? DocumentSql::dataSheetCondition()
                                                     : DocumentSql::documentListCondition(lists[i]);
        const auto expected = connection.run(DocumentSql::selectionOf(condition), {});
        const auto &actual = selections[std::size_t(i)];
        QCOMPARE(actual->rowCount(), expected->rowCount());
        for (int r = 0; r < expected->rowCount(); ++r)
            QCOMPARE(actual->integer(r, 0), expected->integer(r, 0));
        picked += expected->rowCount();
    }
    QVERIFY(picked > 0);
    QCOMPARE(selections[std::size_t(Flags.indexOf(u"NiveauDoc4"_s))]->rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestListSelections)
#include "tst_listselections.moc"
