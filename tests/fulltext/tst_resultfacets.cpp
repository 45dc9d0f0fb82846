// SPDX-License-Identifier: GPL-3.0-or-later
// The facets of the quick search's results: the counts by nature and decade
// of edition, the list narrowed by the values chosen and widened again, and
// the fields they are read from in a real reference database.
#include "data/Connection.h"
#include "FixtureDatabase.h"
#include "fulltext/FacetFields.h"
#include "fulltext/ResultFacets.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using kelvane::fulltext::FacetFields;
using kelvane::fulltext::ResultFacets;
using Facet = ResultFacets::Facet;

namespace {

// Six documents: natures N (Normalisation), R (Réglementation), É (Études),
// none; years in three decades and none.
const QList<FacetFields> fields = {
    {u"Normalisation"_s, 2012},  // 0
    {u"Réglementation"_s, 2019}, // 1
    {u"Normalisation"_s, 2001},  // 2
    {QString(), 2015},           // 3
    {u"Normalisation"_s, 0},     // 4
    {u"Études"_s, 1998},         // 5
};

// A facet's values as "label count", a star on the chosen one.
QStringList shown(const ResultFacets &facets, Facet facet)
{
    QStringList list;
    for (const ResultFacets::Value &value : facets.values(facet))
        list << u"%1%2 %3"_s.arg(value.chosen ? u"*"_s : QString(), value.label).arg(value.count);
    return list;
}

// Clicks as "n:key" (nature) or "d:key" (decade).
void click(ResultFacets &facets, const QString &step)
{
    facets.toggle(step.startsWith(u"n:"_s) ? Facet::Nature : Facet::Decade, step.mid(2));
}

} // namespace

class TestResultFacets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countsAndNarrowing_data();
    void countsAndNarrowing();
    void choicesOutliveANewList();
    void readFromTheDatabase();
};

void TestResultFacets::countsAndNarrowing_data()
{
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("natures");
    QTest::addColumn<QStringList>("decades");
    QTest::addColumn<QList<int>>("narrowed"); // positions in the results

    const QList<int> all{5, 4, 3, 2, 1, 0}; // found in an order that is not the file's
    QTest::newRow("nothing chosen: every result counted")
        << all << QStringList{}
        << QStringList{u"Normalisation 3"_s, u"Études 1"_s, u"Réglementation 1"_s, u"Sans nature 1"_s}
        << QStringList{u"2010–2019 3"_s, u"2000–2009 1"_s, u"1990–1999 1"_s, u"Année inconnue 1"_s}
        << QList<int>{0, 1, 2, 3, 4, 5};
    QTest::newRow("a nature narrows the list and the decades")
        << all << QStringList{u"n:Normalisation"_s}
        << QStringList{u"*Normalisation 3"_s, u"Études 1"_s, u"Réglementation 1"_s, u"Sans nature 1"_s}
        << QStringList{u"2010–2019 1"_s, u"2000–2009 1"_s, u"Année inconnue 1"_s} << QList<int>{1, 3, 5};
    QTest::newRow("clicked again: widened")
        << all << QStringList{u"n:Normalisation"_s, u"n:Normalisation"_s}
        << QStringList{u"Normalisation 3"_s, u"Études 1"_s, u"Réglementation 1"_s, u"Sans nature 1"_s}
        << QStringList{u"2010–2019 3"_s, u"2000–2009 1"_s, u"1990–1999 1"_s, u"Année inconnue 1"_s}
        << QList<int>{0, 1, 2, 3, 4, 5};
    QTest::newRow("another nature takes the place of the first")
        << all << QStringList{u"n:Normalisation"_s, u"n:Études"_s}
        << QStringList{u"Normalisation 3"_s, u"*Études 1"_s, u"Réglementation 1"_s, u"Sans nature 1"_s}
        << QStringList{u"1990–1999 1"_s} << QList<int>{0};
    QTest::newRow("both facets") << all << QStringList{u"d:2010"_s, u"n:Normalisation"_s}
                                 << QStringList{u"*Normalisation 1"_s, u"Réglementation 1"_s, u"Sans nature 1"_s}
                                 << QStringList{u"*2010–2019 1"_s, u"2000–2009 1"_s, u"Année inconnue 1"_s}
                                 << QList<int>{5};
    QTest::newRow("the unknown values can be chosen")
        << all << QStringList{u"d:"_s} << QStringList{u"Normalisation 1"_s}
        << QStringList{u"2010–2019 3"_s, u"2000–2009 1"_s, u"1990–1999 1"_s, u"*Année inconnue 1"_s} << QList<int>{1};
    QTest::newRow("documents without a nature")
        << all << QStringList{u"n:"_s}
        << QStringList{u"Normalisation 3"_s, u"Études 1"_s, u"Réglementation 1"_s, u"*Sans nature 1"_s}
        << QStringList{u"2010–2019 1"_s} << QList<int>{2};
    QTest::newRow("a choice no result has: listed at 0, nothing kept")
        << QList<int>{1, 3} << QStringList{u"n:Normalisation"_s}
        << QStringList{u"Réglementation 1"_s, u"*Normalisation 0"_s, u"Sans nature 1"_s} << QStringList{}
        << QList<int>{};
    QTest::newRow("no results") << QList<int>{} << QStringList{} << QStringList{} << QStringList{} << QList<int>{};
    QTest::newRow("ties by label, accents folded")
        << QList<int>{1, 5, 0} << QStringList{}
        << QStringList{u"Études 1"_s, u"Normalisation 1"_s, u"Réglementation 1"_s}
        << QStringList{u"2010–2019 2"_s, u"1990–1999 1"_s} << QList<int>{0, 1, 2};
    QTest::newRow("an index out of the documents counts as unknown")
        << QList<int>{0, 99, -1} << QStringList{} << QStringList{u"Normalisation 1"_s, u"Sans nature 2"_s}
        << QStringList{u"2010–2019 1"_s, u"Année inconnue 2"_s} << QList<int>{0, 1, 2};
}

void TestResultFacets::countsAndNarrowing()
{
    QFETCH(QList<int>, results);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, natures);
    QFETCH(QStringList, decades);
    QFETCH(QList<int>, narrowed);
    ResultFacets facets(fields);
    facets.setResults(results);
    for (const QString &step : clicks)
        click(facets, step);
    QCOMPARE(shown(facets, Facet::Nature), natures);
    QCOMPARE(shown(facets, Facet::Decade), decades);
    QCOMPARE(facets.narrowed(), narrowed);
    // The counts of a facet with no choice add up to the narrowed list.
    for (const Facet facet : ResultFacets::facets) {
        if (facets.hasChoice(facet))
            continue;
        int sum = 0;
        for (const ResultFacets::Value &value : facets.values(facet))
            sum += value.count;
        QCOMPARE(sum, narrowed.size());
    }
}

void TestResultFacets::choicesOutliveANewList()
{
    // A list refreshed while the index fills keeps what the user chose;
    // clearing the choices widens it all.
    ResultFacets facets(fields);
    facets.setResults({0, 1});
    facets.toggle(Facet::Nature, u"Normalisation"_s);
    QCOMPARE(facets.narrowed(), QList<int>{0});
    facets.setResults({1, 2, 0, 4});
    QCOMPARE(facets.narrowed(), (QList<int>{1, 2, 3}));
    QVERIFY(facets.hasChoices());
    facets.clearChoices();
    QVERIFY(!facets.hasChoices());
    QCOMPARE(facets.narrowed(), (QList<int>{0, 1, 2, 3}));
}

void TestResultFacets::readFromTheDatabase()
{
    // Labels from the nature table by code; years as the file holds them,
    // impossible ones unknown.
    fixtures::Referentiel referentiel = testing::baseReferentiel();
    referentiel.natures.append(
        {{u"codeNatureDoc"_s, u"3"_s}, {u"NatureDoc"_s, u"  Guides  "_s}, {u"TrieNatureDoc"_s, 3}});
    referentiel.documents = {
        testing::document(u"C1"_s, u"Béton"_s, u"D1"_s, {{u"AnnéeEdition"_s, 2017}}),
        testing::document(u"C2"_s, u"Ciments"_s, u"D4"_s, {{u"AnnéeEdition"_s, QVariant()}}),
        testing::document(u"C3"_s, u"Granulats"_s, u"D2"_s, {{u"AnnéeEdition"_s, 17}}),
        testing::document(u"C4"_s, u"Aciers"_s, u"D4"_s, {{u"NatureDoc"_s, u"9"_s}, {u"AnnéeEdition"_s, 1987}}),
        testing::document(u"C5"_s, u"Guide"_s, u"D1"_s, {{u"NatureDoc"_s, u"3"_s}, {u"AnnéeEdition"_s, -2000}}),
        testing::document(u"C6"_s, u"Sans code"_s, u"D1"_s, {{u"NatureDoc"_s, QVariant()}}),
    };
    testing::FixtureDatabase database(referentiel);
    QVERIFY2(database.ok(), qPrintable(database.error()));
    kelvane::Connection connection;
    connection.open(u"Referentiel.mdb"_s);
    const QList<FacetFields> read = kelvane::fulltext::readFacetFields(connection.columns());
    QStringList got;
    for (const FacetFields &f : read)
        got << u"%1/%2"_s.arg(f.nature).arg(f.year);
    QCOMPARE(got,
             (QStringList{u"Réglementation/2017"_s, u"Normalisation/0"_s, u"Réglementation/0"_s, u"/1987"_s,
                          u"Guides/0"_s, u"/2000"_s}));
}

QTEST_MAIN(TestResultFacets)
#include "tst_resultfacets.moc"
