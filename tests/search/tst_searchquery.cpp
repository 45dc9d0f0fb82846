// SPDX-License-Identifier: GPL-3.0-or-later
// Which documents a criteria list finds, run through the document query on
// a real Jet 4 file: matching rules, links and their precedence, counts.
#include "data/DatabaseError.h"
#include "data/DataModule.h"
#include "FixtureDatabase.h"
#include "search/SearchQueryBuilder.h"
#include "search/SearchRun.h"
#include "SearchFixture.h"

#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace kelvane;
using namespace kelvane::search;

namespace {

Criterion crit(const QString &link, const QString &field, const QString &condition, const QString &kind)
{
    return {link, field, condition, kind};
}

const Criterion Delivery = crit({}, u"Livraison"_s, u"Vrai"_s, u"bit"_s);
const Criterion NatureOne = crit({}, u"NatureDoc"_s, u"1"_s, u"typ"_s);
const Criterion RefNa442 = crit({}, u"Réfdoc"_s, u"NA 442"_s, u"txt"_s);

Criterion linked(Criterion c, const QString &link)
{
    c.link = link;
    return c;
}

} // namespace

class TestSearchQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void finds_data();
    void finds();
    void databaseRefusal();

private:
    QStringList found(const QList<Criterion> &criteria);

    std::unique_ptr<testing::FixtureDatabase> m_db;
    std::unique_ptr<TdmR> m_module;
};

void TestSearchQuery::initTestCase()
{
    m_db = std::make_unique<testing::FixtureDatabase>(searchfixture::referentiel());
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_module = std::make_unique<TdmR>();
    m_module->create();
}

void TestSearchQuery::cleanupTestCase()
{
    m_module.reset();
    m_db.reset();
}

QStringList TestSearchQuery::found(const QList<Criterion> &criteria)
{
    const SearchQueryBuilder builder(m_module->ConnexionBD().columnsOf(u"RTableprincip"_s));
    openResults(*m_module->SQuery, *m_module->SQueryCount, builder.build(criteria));
    Dataset &results = *m_module->SQuery;
    QStringList codes;
    const int code = results.requireField(u"CodeDoc"_s);
    for (int r = 0; r < results.recordCount(); ++r)
        codes << results.plainStringAt(r, code);
    // The count query agrees with the list.
    if (m_module->SQueryCount->asString(u"nombreEnr"_s) != QString::number(codes.size()))
        return {u"count %1 for %2 rows"_s.arg(m_module->SQueryCount->asString(u"nombreEnr"_s)).arg(codes.size())};
    codes.sort();
    return codes;
}

void TestSearchQuery::finds_data()
{
    QTest::addColumn<QList<Criterion>>("criteria");
    QTest::addColumn<QStringList>("codes");

    auto years = [](const QString &text) { return crit({}, u"AnnéeEdition"_s, text, u"dat"_s); };
    auto title = [](const QString &text) { return crit({}, u"IntituléDoc"_s, text, u"txt"_s); };
    auto ref = [](const QString &text) { return crit({}, u"Réfdoc"_s, text, u"txt"_s); };
    auto keywords = [](const QString &text) { return crit({}, u"MotCles1"_s, text, u"txt"_s); };
    const QStringList all = {u"D01"_s, u"D02"_s, u"D03"_s, u"D04"_s, u"D05"_s, u"D06"_s, u"D07"_s};

    QTest::newRow("no criteria") << QList<Criterion>{} << all;
    QTest::newRow("years inclusive") << QList{years(u"Entre: 1990 et 2017"_s)}
                                     << QStringList{u"D01"_s, u"D02"_s, u"D05"_s, u"D07"_s};
    QTest::newRow("years reversed") << QList{years(u"Entre: 2017 et 1990"_s)} << QStringList{};
    QTest::newRow("years short") << QList{years(u"Entre: 199 et 1989"_s)} << QStringList{u"D03"_s};
    QTest::newRow("title in MotCles2, accents folded") << QList{title(u"élevée"_s)} << QStringList{u"D03"_s};
    QTest::newRow("title in complement") << QList{title(u"SPÉCIF"_s)} << QStringList{u"D03"_s};
    QTest::newRow("title without accents") << QList{title(u"beton"_s)} << QStringList{u"D01"_s, u"D03"_s};
    QTest::newRow("title in capitals without accents") << QList{title(u"BETON"_s)}
                                                       << QStringList{u"D01"_s, u"D03"_s};
    QTest::newRow("oe finds œ") << QList{title(u"mise en oeuvre"_s)} << QStringList{u"D07"_s};
    QTest::newRow("œ finds Œ") << QList{title(u"œuvre"_s)} << QStringList{u"D07"_s};
    QTest::newRow("title keyword holding a ligature") << QList{title(u"coefficient"_s)} << QStringList{u"D05"_s};
    QTest::newRow("text without accents") << QList{keywords(u"etancheite"_s)} << QStringList{u"D05"_s};
    QTest::newRow("text holding a ligature") << QList{keywords(u"COEFFICIENTS"_s)} << QStringList{u"D05"_s};
    QTest::newRow("wildcard between folded words") << QList{keywords(u"facade%coef"_s)} << QStringList{u"D05"_s};
    QTest::newRow("title with apostrophe") << QList{title(u"l'art"_s)} << QStringList{u"D01"_s};
    QTest::newRow("text with apostrophe") << QList{ref(u"l'HAB"_s)} << QStringList{u"D06"_s};
    QTest::newRow("flag") << QList{Delivery} << QStringList{u"D01"_s, u"D04"_s};
    QTest::newRow("text Vrai is not a flag") << QList{ref(u"Vrai"_s)} << QStringList{u"D05"_s};
    QTest::newRow("underscore is any one character") << QList{ref(u"REC_01"_s)}
                                                     << QStringList{u"D05"_s, u"D07"_s};
    QTest::newRow("percent is any run") << QList{title(u"100%"_s)} << QStringList{u"D04"_s, u"D07"_s};
    QTest::newRow("list code exact") << QList{NatureOne} << QStringList{u"D01"_s};
    QTest::newRow("list code 10") << QList{crit({}, u"NatureDoc"_s, u"10"_s, u"typ"_s)}
                                  << QStringList{u"D02"_s, u"D07"_s};
    QTest::newRow("null column never matches") << QList{title(u"%"_s)}
                                               << QStringList{u"D01"_s, u"D02"_s, u"D03"_s, u"D04"_s,
                                                              u"D05"_s, u"D07"_s};
    // A ET B OU C: (A and B) or C. A OU B ET C: A or (B and C).
    QTest::newRow("A ET B OU C") << QList{Delivery, linked(NatureOne, u"ET"_s), linked(RefNa442, u"OU"_s)}
                                 << QStringList{u"D01"_s, u"D02"_s};
    QTest::newRow("A OU B ET C") << QList{Delivery, linked(NatureOne, u"OU"_s), linked(RefNa442, u"ET"_s)}
                                 << QStringList{u"D01"_s, u"D04"_s};
    QTest::newRow("OU left on the first") << QList{linked(RefNa442, u"OU"_s)} << QStringList{u"D02"_s};
}

void TestSearchQuery::finds()
{
    QFETCH(QList<Criterion>, criteria);
    QFETCH(QStringList, codes);
    QCOMPARE(found(criteria), codes);
}

void TestSearchQuery::databaseRefusal()
{
    // The builder refuses a name that is not a column before any SQL runs.
    const SearchQueryBuilder builder(m_module->ConnexionBD().columnsOf(u"RTableprincip"_s));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, builder.build({crit({}, u"LibelleChamps"_s, u"x"_s, u"txt"_s)}));
}

QTEST_GUILESS_MAIN(TestSearchQuery)
#include "tst_searchquery.moc"
