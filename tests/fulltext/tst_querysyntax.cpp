// SPDX-License-Identifier: GPL-3.0-or-later
// The quick search's query syntax (words, quotes, exclusions) and the
// French stems it compares words by.
#include "data/Folding.h"
#include "fulltext/QueryParser.h"
#include "fulltext/Stems.h"
#include "fulltext/Words.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kelvane::fulltext;

namespace {

// "+w1/w2" for a term of words, "+\"w1 w2\"" for a phrase, "-" instead of
// "+" for an excluded term.
QString described(const ParsedQuery &parsed)
{
    // Required terms come first, then excluded ones, each list in the parser's order, and a word
    // is shown only by its folded form, so accents and capitals never reach the compared string.
    QStringList terms;
    auto describe = [&terms](const QueryTerm &term, QChar sign) {
        QStringList words;
        for (const QueryWord &word : term.words)
            words.append(word.folded);
        // A phrase keeps its words inside quotes, joined by spaces; any other term joins its words
        // by slashes, so "NF-EN" gives "+nf/en", one term holding two words.
        terms.append(sign + (term.phrase ? u'"' + words.join(u' ') + u'"' : words.join(u'/')));
    };
    for (const QueryTerm &term : parsed.required)
        describe(term, u'+');
    for (const QueryTerm &term : parsed.excluded)
        describe(term, u'-');
    return terms.join(u' ');
}

} // namespace

class TestQuerySyntax : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void compact_data();
    void compact();
    void stems_data();
    void stems();
    void sameStem_data();
    void sameStem();
    void latinLettersFoldAsEveryFinder();
};

// Every row with no "+" term in its expected description expects findsNothing, exclusions alone
// included; every row with a required term expects false.
void TestQuerySyntax::parse_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("terms");
    QTest::addColumn<bool>("findsNothing");

    QTest::newRow("words") << u"Béton  ARMÉ"_s << u"+beton +arme"_s << false;
    // Punctuation cuts a chunk into words, but only spaces cut terms: "20.1" stays one term of the
    // words 20 and 1.
    QTest::newRow("words joined by punctuation stay one term") << u"NF-EN 20.1"_s << u"+nf/en +20/1"_s << false;
    QTest::newRow("phrase") << u"\"béton armé\" acier"_s << u"+\"beton arme\" +acier"_s << false;
    QTest::newRow("phrase with punctuation inside") << u"\"béton, armé !\""_s << u"+\"beton arme\""_s << false;
    QTest::newRow("one word in quotes is a word") << u"\"béton\""_s << u"+beton"_s << false;
    QTest::newRow("quote glued to a word") << u"dalle\"béton armé\""_s << u"+dalle +\"beton arme\""_s << false;
    QTest::newRow("unbalanced quote closed at the end") << u"acier \"béton armé"_s << u"+acier +\"beton arme\""_s
                                                        << false;
    QTest::newRow("three quotes") << u"\"a b\" \"c d"_s << u"+\"a b\" +\"c d\""_s << false;
    QTest::newRow("exclusion") << u"béton -acier"_s << u"+beton -acier"_s << false;
    QTest::newRow("excluded phrase") << u"béton -\"acier doux\""_s << u"+beton -\"acier doux\""_s << false;
    QTest::newRow("hyphen inside a word does not exclude") << u"semi-rigide"_s << u"+semi/rigide"_s << false;
    // A hyphen with nothing after it is dropped; two hyphens before a word still exclude it, as
    // one would.
    QTest::newRow("lone hyphen is nothing") << u"béton - acier"_s << u"+beton +acier"_s << false;
    QTest::newRow("double hyphen excludes") << u"béton --acier"_s << u"+beton -acier"_s << false;
    QTest::newRow("exclusions alone find nothing") << u"-béton -acier"_s << u"-beton -acier"_s << true;
    QTest::newRow("empty") << QString() << QString() << true;
    QTest::newRow("blank") << u" \t "_s << QString() << true;
    QTest::newRow("empty quotes") << u"\"\" \" \""_s << QString() << true;
    QTest::newRow("punctuation only") << u"; , !"_s << QString() << true;
    QTest::newRow("lone quote") << u"\""_s << QString() << true;
    // Never FTS5's syntax: its operators and marks are words or nothing.
    QTest::newRow("FTS5 operators are words") << u"a OR b NOT c NEAR(d) e*"_s
                                              << u"+a +or +b +not +c +near/d +e"_s << false;
    // The colon splits "body:béton" into two words of one term, and the caret is dropped as
    // punctuation.
    QTest::newRow("FTS5 column filter is words") << u"body:béton ^acier"_s << u"+body/beton +acier"_s << false;
}

void TestQuerySyntax::parse()
{
    QFETCH(QString, query);
    QFETCH(QString, terms);
    QFETCH(bool, findsNothing);
    const ParsedQuery parsed = QueryParser::parse(query);
    QCOMPARE(described(parsed), terms);
    QCOMPARE(parsed.findsNothing(), findsNothing);
}

// A term's compact is its folded words run together with no separator, which lets a reference
// typed without spaces match; a phrase's compact is empty.
void TestQuerySyntax::compact_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("compacts"); // of the required terms
    QTest::addColumn<QStringList>("words");    // what a preview marks

    QTest::newRow("reference without spaces") << u"NA5113"_s << QStringList{u"na5113"_s} << QStringList{u"na5113"_s};
    QTest::newRow("dots and hyphens dropped") << u"dtrb1.3 NF-EN"_s << QStringList{u"dtrb13"_s, u"nfen"_s}
                                              << QStringList{u"dtrb1"_s, u"3"_s, u"nf"_s, u"en"_s};
    QTest::newRow("slashes dropped") << u"1/2"_s << QStringList{u"12"_s} << QStringList{u"1"_s, u"2"_s};
    QTest::newRow("a phrase is no reference") << u"\"nf en\""_s << QStringList{QString()}
                                              << QStringList{u"nf"_s, u"en"_s};
    // The two required "béton" terms keep two compacts, while the marked words drop the repeat and
    // leave out the excluded "acier".
    QTest::newRow("excluded words are not marked") << u"béton -acier béton"_s
                                                   << QStringList{u"beton"_s, u"beton"_s} << QStringList{u"beton"_s};
}

// The parsed query's words and queryWords on the raw text must agree, since both give the words a
// preview marks.
void TestQuerySyntax::compact()
{
    QFETCH(QString, query);
    QFETCH(QStringList, compacts);
    QFETCH(QStringList, words);
    const ParsedQuery parsed = QueryParser::parse(query);
    QStringList got;
    for (const QueryTerm &term : parsed.required)
        got.append(term.compact);
    QCOMPARE(got, compacts);
    QCOMPARE(parsed.words(), words);
    QCOMPARE(queryWords(query), words);
}

// Some rows give their stem as frenchStem of another form, so they check that both forms meet
// without fixing how the stem is spelt.
void TestQuerySyntax::stems_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("stem");

    QTest::newRow("plural") << u"bétons"_s << u"beton"_s;
    QTest::newRow("singular") << u"béton"_s << u"beton"_s;
    QTest::newRow("capitals") << u"BÉTONS"_s << u"beton"_s;
    QTest::newRow("feminine plural") << u"superficielles"_s << u"superficiel"_s;
    QTest::newRow("masculine plural") << u"superficiels"_s << u"superficiel"_s;
    QTest::newRow("-ations") << u"fondations"_s << frenchStem(u"fondation");
    QTest::newRow("oe spelt out") << u"Œuvres"_s << frenchStem(u"oeuvre");
    QTest::newRow("ligature") << u"ﬁssures"_s << frenchStem(u"fissure");
    // Digits, several words, a 200-letter run and the empty string all give an empty stem.
    QTest::newRow("digits have no stem") << u"1992"_s << QString();
    QTest::newRow("not one word") << u"béton armé"_s << QString();
    QTest::newRow("too long to be a word") << QString(200, u'a') << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestQuerySyntax::stems()
{
    QFETCH(QString, word);
    QFETCH(QString, stem);
    QCOMPARE(frenchStem(word), stem);
    // A stem is a folded word: the index's tokenizer gives it back whole.
    if (!stem.isEmpty())
        QCOMPARE(foldedWords(stem), QStringList{stem});
}

void TestQuerySyntax::sameStem_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");

    QTest::newRow("plural") << u"fondation"_s << u"fondations"_s << true;
    QTest::newRow("feminine") << u"armé"_s << u"armée"_s << true;
    QTest::newRow("feminine plural") << u"armés"_s << u"armées"_s << true;
    QTest::newRow("-aux") << u"général"_s << u"généraux"_s << true;
    QTest::newRow("œ and oe") << u"manœuvres"_s << u"manoeuvre"_s << true;
    QTest::newRow("other word") << u"béton"_s << u"bétonnière"_s << false;
    QTest::newRow("other word, same beginning") << u"charge"_s << u"charpente"_s << false;
}

// The first word must have a stem, so a row expecting false cannot pass because both stems are
// empty.
void TestQuerySyntax::sameStem()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QVERIFY(!frenchStem(a).isEmpty());
    QCOMPARE(frenchStem(a) == frenchStem(b), same);
}

// Each character from 0x80 to 0x2FF is put inside a word, between "Ab" and "É", so it is folded
// with neighbours on both sides.
void TestQuerySyntax::latinLettersFoldAsEveryFinder()
{
    // The words' folding takes Latin letters from a table, letter by letter:
    // it must give what the finders' foldForMatching gives the whole word.
    for (char16_t c = 0x80; c < 0x300; ++c) {
        const QString word = u"Ab"_s + QChar(c) + u"É"_s;
        QStringList expected;
        const QString whole = kelvane::foldForMatching(word);
        QString piece;
        // The whole folded word is cut at each character that is neither a letter, a number nor a
        // mark; the space added at the end flushes the last piece.
        for (const QChar f : whole + u' ') {
            if (f.isLetterOrNumber() || f.isMark()) {
                piece.append(f);
            } else if (!piece.isEmpty()) {
                expected.append(piece);
                piece.clear();
            }
        }
        // Characters that are not letters or numbers are skipped, as the words' folding may treat
        // them as separators.
        if (QChar(c).isLetterOrNumber())
            QCOMPARE(foldedWords(word), expected);
    }
}

QTEST_MAIN(TestQuerySyntax)
#include "tst_querysyntax.moc"
