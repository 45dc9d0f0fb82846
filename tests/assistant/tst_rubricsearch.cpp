// SPDX-License-Identifier: GPL-3.0-or-later
#include "assistant/HotSpots.h"
#include "assistant/RubricSearch.h"
#include "data/DatabaseError.h"
#include "ReferentielSchema.h"

#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;
using kelvane::assistant::RubricSearch;

namespace {

QStringList tableColumns()
{
    QStringList names;
    for (const jet4::Column &column : fixtures::columnsOf(u"RTableprincip"_s))
        names << column.name;
    return names;
}

} // namespace

class TestRubricSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hotSpotTable();
    void filter();
    void refused_data();
    void refused();
};

void TestRubricSearch::hotSpotTable()
{
    const auto &spots = kelvane::assistant::hotSpots();
    QCOMPARE(spots.size(), 27);
    QSet<QString> names;
    for (const auto &spot : spots)
        names.insert(spot.name);
    QCOMPARE(names.size(), 27);
    const QStringList rubrics = kelvane::assistant::rubricColumns();
    QCOMPARE(rubrics.size(), 26);
    QCOMPARE(QSet<QString>(rubrics.cbegin(), rubrics.cend()).size(), 26);
    const auto *materiaux = kelvane::assistant::hotSpot(u"Puce30"_s);
    QVERIFY(materiaux && materiaux->rubric.isEmpty());
    QCOMPARE(materiaux->target, int(kelvane::assistant::MateriauxPage));
}

void TestRubricSearch::filter()
{
    const RubricSearch search(tableColumns());
    QCOMPARE(search.filter(u"PrNTuile"_s), u"RTableprincip.PrNTuile = true"_s);
    // The database's own spelling of the column goes into the text.
    const RubricSearch lower({u"CodeDoc"_s, u"prntuile"_s});
    QCOMPARE(lower.filter(u"PrNTuile"_s), u"RTableprincip.prntuile = true"_s);
    QVERIFY(search.countSql(u"PrAcier"_s).endsWith(u" WHERE RTableprincip.PrAcier = true"_s));
}

void TestRubricSearch::refused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    const QString notRubric = u"n'est pas une rubrique de l'assistant graphique."_s;
    QTest::newRow("empty") << QString() << notRubric;
    QTest::newRow("a column, not a rubric") << u"PrMateriaux"_s << notRubric;
    QTest::newRow("other case") << u"prntuile"_s << notRubric;
    QTest::newRow("SQL") << u"PrNTuile = true OR 1"_s << notRubric;
    QTest::newRow("rubric missing from the table")
        << u"PrNAdjuvant"_s << u"Le champ « PrNAdjuvant » n'est pas une colonne de la table RTableprincip."_s;
}

void TestRubricSearch::refused()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QStringList columns = tableColumns();
    columns.removeAll(u"PrNAdjuvant"_s);
    const RubricSearch search(columns);
    try {
        search.filter(name);
        QFAIL("accepted");
    } catch (const kelvane::DatabaseError &error) {
        QVERIFY2(error.text().endsWith(message), qPrintable(error.text()));
    }
}

QTEST_GUILESS_MAIN(TestRubricSearch)
#include "tst_rubricsearch.moc"
