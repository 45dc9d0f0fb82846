// SPDX-License-Identifier: GPL-3.0-or-later
// The filter text and bound values the query builder makes from criteria,
// without a database: what is written into SQL and what is bound.
#include "data/DatabaseError.h"
#include "search/SearchQueryBuilder.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kelvane;
using namespace kelvane::search;

// Registers Criterion as a Qt metatype so that QTest::addColumn<Criterion>, the QList<Criterion>
// columns and QFETCH can carry it through the data rows.
Q_DECLARE_METATYPE(kelvane::search::Criterion)

namespace {

// The builder gets this list as its known columns. The refused rows show that a field outside it
// is rejected, and the "livraison" row shows that the field is matched whatever its case and then
// written in the list's own spelling.
const QStringList Columns = {u"CodeDoc"_s,   u"AnnéeEdition"_s, u"IntituléDoc"_s, u"ComplIntituleDoc"_s,
                             u"MotCles1"_s,  u"MotCles2"_s,     u"Réfdoc"_s,      u"NatureDoc"_s,
                             u"TypeDoc"_s,   u"TypeDocDétail"_s, u"fiches"_s,     u"Livraison"_s};

// Text tests compare the column folded as the value is.
const QString Title = u"(kelvane_fold(RTableprincip.IntituléDoc) LIKE ?1 "
                      "OR kelvane_fold(RTableprincip.ComplIntituleDoc) LIKE ?1 "
                      "OR kelvane_fold(RTableprincip.MotCles1) LIKE ?1 "
                      "OR kelvane_fold(RTableprincip.MotCles2) LIKE ?1)"_s;
// The expected filter for any text criterion on Réfdoc: a single column, so ?1 appears once and
// one value is bound.
const QString Reference = u"(kelvane_fold(RTableprincip.Réfdoc) LIKE ?1)"_s;

// The arguments go, in order, into the braces that build the Criterion. An empty link marks a
// first criterion, whose link the builder drops.
Criterion crit(const QString &link, const QString &field, const QString &condition, const QString &kind)
{
    return {link, field, condition, kind};
}

} // namespace

// Each *_data slot fills rows for the slot of the same name, which runs once per row. Every test
// builds a fresh SearchQueryBuilder over Columns and checks either the exact SQL text and bound
// values, or the exact refusal message.
class TestSearchQueryBuilder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneCriterion_data();
    void oneCriterion();
    void links_data();
    void links();
    void refused_data();
    void refused();
    void noCriteria();
};

void TestSearchQueryBuilder::oneCriterion_data()
{
    QTest::addColumn<Criterion>("criterion");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QVariantList>("parameters");

    // Shared by both year rows. The reversed row binds 2017 then 199 unchanged, as integers, so
    // the builder neither orders the two years nor checks how many digits they have.
    const QString years = u"(RTableprincip.AnnéeEdition >= ?1 AND RTableprincip.AnnéeEdition <= ?2)"_s;
    QTest::newRow("year range") << crit({}, u"AnnéeEdition"_s, u"Entre: 1990 et 2017"_s, u"dat"_s) << years
                                << QVariantList{1990, 2017};
    QTest::newRow("year range reversed, short")
        << crit({}, u"AnnéeEdition"_s, u"Entre: 2017 et 199"_s, u"dat"_s) << years << QVariantList{2017, 199};
    // The title search covers four columns but reuses ?1 in each, so only one value is bound.
    QTest::newRow("title, one parameter for four columns")
        << crit({}, u"IntituléDoc"_s, u"l'eau"_s, u"txt"_s) << Title << QVariantList{u"%l'eau%"_s};
    // A flag is written into the SQL as the literal true, so its parameter list stays empty.
    QTest::newRow("flag binds nothing") << crit({}, u"fiches"_s, u"Vrai"_s, u"bit"_s)
                                        << u"(RTableprincip.fiches = true)"_s << QVariantList{};
    // Folding lowercases the value, turns Œ into oe and drops accents. The bound value is then
    // wrapped in % for a substring LIKE.
    QTest::newRow("title value folded") << crit({}, u"IntituléDoc"_s, u"Mise en ŒUVRE du Béton"_s, u"txt"_s)
                                        << Title << QVariantList{u"%mise en oeuvre du beton%"_s};
    QTest::newRow("text Vrai is a text") << crit({}, u"Réfdoc"_s, u"Vrai"_s, u"txt"_s) << Reference
                                         << QVariantList{u"%vrai%"_s};
    // Full-width letters and the ﬃ ligature fold to plain ASCII, so "ＮＦ coeﬃcient" binds as "%nf
    // coefficient%".
    QTest::newRow("text value folded") << crit({}, u"Réfdoc"_s, u"ＮＦ coeﬃcient"_s, u"txt"_s) << Reference
                                       << QVariantList{u"%nf coefficient%"_s};
    // % and _ inside the value pass through unescaped; only the outer % pair is added.
    QTest::newRow("wildcards kept") << crit({}, u"Réfdoc"_s, u"a%b_c"_s, u"txt"_s) << Reference
                                    << QVariantList{u"%a%b_c%"_s};
    // List codes compare with = and are bound as written, neither folded nor wrapped in %; "T1"
    // stays upper case.
    QTest::newRow("list code exact") << crit({}, u"TypeDocDétail"_s, u"1"_s, u"typ"_s)
                                     << u"(RTableprincip.TypeDocDétail = ?1)"_s << QVariantList{u"1"_s};
    QTest::newRow("list code kept as written") << crit({}, u"TypeDoc"_s, u"T1"_s, u"typ"_s)
                                               << u"(RTableprincip.TypeDoc = ?1)"_s << QVariantList{u"T1"_s};
    QTest::newRow("column spelled as in the file")
        << crit({}, u"livraison"_s, u"Vrai"_s, u"bit"_s) << u"(RTableprincip.Livraison = true)"_s << QVariantList{};
    // Quote, parenthesis and comment marks end up only in the bound value, folded to lower case.
    // The SQL text is the same Reference string as for any other value.
    QTest::newRow("injection stays a value")
        << crit({}, u"Réfdoc"_s, u"x') OR 1=1 --"_s, u"txt"_s) << Reference
        << QVariantList{u"%x') or 1=1 --%"_s};
}

// QCOMPARE on the whole string means spacing, parentheses and placeholder numbers must match
// exactly.
void TestSearchQueryBuilder::oneCriterion()
{
    QFETCH(Criterion, criterion);
    QFETCH(QString, where);
    QFETCH(QVariantList, parameters);
    const SearchFilter filter = SearchQueryBuilder(Columns).build({criterion});
    QCOMPARE(filter.where, where);
    QCOMPARE(filter.parameters, parameters);
}

void TestSearchQueryBuilder::links_data()
{
    QTest::addColumn<QList<Criterion>>("criteria");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QVariantList>("parameters");

    const Criterion a = crit({}, u"Réfdoc"_s, u"A"_s, u"txt"_s);
    const Criterion b = crit(u"ET"_s, u"fiches"_s, u"Vrai"_s, u"bit"_s);
    const Criterion c = crit(u"OU"_s, u"NatureDoc"_s, u"3"_s, u"typ"_s);
    // ET becomes AND and OU becomes OR. Within the AND run the flag B moves ahead of the text A,
    // and placeholders are numbered in the written order, so NatureDoc gets ?2. Nothing groups the
    // runs, so SQL precedence reads it as (B AND A) OR C.
    QTest::newRow("A ET B OU C") << QList{a, b, c}
                                 << u"(RTableprincip.fiches = true) AND (kelvane_fold(RTableprincip.Réfdoc) LIKE ?1) "
                                    "OR (RTableprincip.NatureDoc = ?2)"_s
                                 << QVariantList{u"%a%"_s, u"3"_s};
    // Copies of b and c with their links swapped, giving the opposite grouping.
    Criterion bOr = b, cAnd = c;
    bOr.link = u"OU"_s;
    cAnd.link = u"ET"_s;
    // Here the AND run is B, C: the flag already comes before the code, so nothing moves.
    QTest::newRow("A OU B ET C") << QList{a, bOr, cAnd}
                                 << u"(kelvane_fold(RTableprincip.Réfdoc) LIKE ?1) OR (RTableprincip.fiches = true) "
                                    "AND (RTableprincip.NatureDoc = ?2)"_s
                                 << QVariantList{u"%a%"_s, u"3"_s};
    // The OU on a lone first criterion is not written, so the result equals a single Réfdoc
    // criterion.
    QTest::newRow("first link ignored") << QList{crit(u"OU"_s, u"Réfdoc"_s, u"A"_s, u"txt"_s)}
                                        << Reference << QVariantList{u"%a%"_s};
    // Within a run: flags, codes, years, texts, titles; numbered as written.
    QTest::newRow("cheap tests first")
        << QList{crit({}, u"IntituléDoc"_s, u"t"_s, u"txt"_s),
                 crit(u"ET"_s, u"AnnéeEdition"_s, u"Entre: 1 et 2"_s, u"dat"_s),
                 crit(u"ET"_s, u"Livraison"_s, u"Vrai"_s, u"bit"_s)}
        << u"(RTableprincip.Livraison = true) AND "
           "(RTableprincip.AnnéeEdition >= ?1 AND RTableprincip.AnnéeEdition <= ?2) AND "_s
               + QString(Title).replace(u"?1"_s, u"?3"_s)
        << QVariantList{1, 2, u"%t%"_s};
}

// Parameters follow the reordered text. In "cheap tests first" the years take ?1 and ?2 and are
// bound as 1 and 2, so the title, written last, takes ?3 and binds "%t%".
void TestSearchQueryBuilder::links()
{
    QFETCH(QList<Criterion>, criteria);
    QFETCH(QString, where);
    QFETCH(QVariantList, parameters);
    const SearchFilter filter = SearchQueryBuilder(Columns).build(criteria);
    QCOMPARE(filter.where, where);
    QCOMPARE(filter.parameters, parameters);
}

// Messages are the French texts the builder puts in DatabaseError, compared character for
// character.
void TestSearchQueryBuilder::refused_data()
{
    QTest::addColumn<QList<Criterion>>("criteria");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown field") << QList{crit({}, u"Inconnu"_s, u"x"_s, u"txt"_s)}
                                   << u"Le champ « Inconnu » n'est pas une colonne de la table RTableprincip."_s;
    // A field holding SQL is refused as an unknown column rather than spliced into the filter.
    QTest::newRow("SQL as a field name")
        << QList{crit({}, u"fiches = true OR 1"_s, u"Vrai"_s, u"bit"_s)}
        << u"Le champ « fiches = true OR 1 » n'est pas une colonne de la table RTableprincip."_s;
    // Any link other than ET or OU is refused; the message counts criteria from 1, so the second
    // one is "critère 2".
    QTest::newRow("bad link") << QList{crit({}, u"Réfdoc"_s, u"a"_s, u"txt"_s),
                                       crit(u"SAUF"_s, u"Réfdoc"_s, u"b"_s, u"txt"_s)}
                              << u"Liaison « SAUF » invalide pour le critère 2 : « ET » ou « OU » attendu."_s;
    // The shape "Entre: x et y" is right but x has a non-digit, so the message names the bad year.
    QTest::newRow("year not a number")
        << QList{crit({}, u"AnnéeEdition"_s, u"Entre: 19a0 et 2017"_s, u"dat"_s)}
        << u"« 19a0 » n'est pas une année valide (critère « Entre: 19a0 et 2017 »)."_s;
    // A condition without the "Entre: … et …" shape is refused as a whole.
    QTest::newRow("year range malformed")
        << QList{crit({}, u"AnnéeEdition"_s, u"1990-2017"_s, u"dat"_s)}
        << u"Critère d'année invalide : « 1990-2017 » (attendu « Entre: année et année »)."_s;
}

// build must throw DatabaseError. If it returns normally, QFAIL ends the row with "accepted".
void TestSearchQueryBuilder::refused()
{
    QFETCH(QList<Criterion>, criteria);
    QFETCH(QString, message);
    try {
        SearchQueryBuilder(Columns).build(criteria);
        QFAIL("accepted");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.text(), message);
    }
}

// With no criteria both the where text and the parameter list come back empty.
void TestSearchQueryBuilder::noCriteria()
{
    const SearchFilter filter = SearchQueryBuilder(Columns).build({});
    QVERIFY(filter.where.isEmpty());
    QVERIFY(filter.parameters.isEmpty());
}

// Uses QCoreApplication only, so the test runs without a display.
QTEST_GUILESS_MAIN(TestSearchQueryBuilder)
#include "tst_searchquerybuilder.moc"
