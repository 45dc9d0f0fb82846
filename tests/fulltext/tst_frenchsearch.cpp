// SPDX-License-Identifier: GPL-3.0-or-later
// What a French reader expects of the quick search, on documents whose PDFs
// are indexed for real: plurals and feminine forms, references typed
// without their spaces, phrases, exclusions, and the order of the results.
#include "fulltext/IndexUpdate.h"
#include "fulltext/QuickSearch.h"
#include "fulltext/TextIndex.h"
#include "TestPdf.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kelvane::fulltext;

class TestFrenchSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before every data row of both test functions, so all rows search the same index. A
    // failed check here fails the whole class.
    void initTestCase();
    void found_data();
    void found();
    void extractFindsTheForm_data();
    void extractFindsTheForm();

private:
    // Rows are written as code, reference, title, then four more fields, the last being the link.
    // E1, E2, DTR, P1 and P2 link to the PDFs written below. NA, F2, SC, T and G have no link, so
    // they can match only through their own fields.
    QList<Document> m_documents;
    // Its path is exported as XDG_CACHE_HOME before TextIndex::pathFor is called. QTemporaryDir
    // removes it with the test object.
    QTemporaryDir m_cache;
    QTemporaryDir m_folder;
    // The index file that updateIndex writes and every QuickSearch in found() reads.
    QString m_index;
};

void TestFrenchSearch::initTestCase()
{
    QVERIFY(m_cache.isValid() && m_folder.isValid());
    // This must run before pathFor on the index path below, or the index may be placed outside the
    // temporary directory.
    qputenv("XDG_CACHE_HOME", m_cache.path().toUtf8());
    // The database's order is kept at equal ranks: E1 comes before E2 here,
    // SC before T, so that ranking them otherwise shows.
    m_documents = {
        {u"E1"_s, u"NF EN 1991-1-4"_s, u"Eurocode 1 : actions sur les structures (2015)"_s, {}, {}, {}, u"e1"_s},
        {u"E2"_s, u"NF EN 1992-1-1"_s, u"Eurocode 2 : calcul des structures en béton"_s, {}, {}, {}, u"e2"_s},
        {u"NA"_s, u"NA 5113"_s, u"Annexe nationale"_s, u"Charges climatiques"_s, {}, {}, {}},
        {u"DTR"_s, u"DTR B 1.3"_s, u"Fondation superficielle"_s, {}, u"semelle"_s, {}, u"dtr"_s},
        {u"F2"_s, u"DTU 13.12"_s, u"Règles de calcul des fondations superficielles"_s, {}, {}, {}, {}},
        {u"SC"_s, u"Guide"_s, u"Armé ou non, le béton de chanvre"_s, {}, u"isolante"_s, {}, {}},
        {u"T"_s, u"Fascicule 65"_s, u"Béton armé"_s, {}, {}, {}, {}},
        {u"G"_s, u"Guide"_s, u"Dallages et revêtements superficiels"_s, {}, {}, u"Travaux généraux"_s, {}},
        {u"P1"_s, u"Note 1"_s, u"Carrières"_s, {}, {}, {}, u"p1"_s},
        {u"P2"_s, u"Note 2"_s, u"Carrières"_s, {}, {}, {}, u"p2"_s},
    };
    // The lambda below writes into doc/, so this folder must exist first.
    QVERIFY(QDir(m_folder.path()).mkdir(u"doc"_s));
    // Writes doc/<name>.pdf with one page per string, in order from page 1. It returns false if
    // the write fails.
    auto pdf = [this](const QString &name, const QStringList &pages) {
        return testing::writeTextPdf(m_folder.filePath(u"doc/"_s + name + u".pdf"_s), pages);
    };
    QVERIFY(pdf(u"e1"_s, {u"Actions du vent sur les bâtiments."_s}));
    // "Sommaire" fills page 1, so "béton armé" is on page 2 and "précontraint" on page 3. This is
    // where the E2@2 and E2@3 expectations come from.
    QVERIFY(pdf(u"e2"_s, {u"Sommaire"_s, u"Le béton armé et ses armatures."_s, u"Le béton précontraint."_s}));
    // The single page is page 1, which gives the DTR@1 rows. Its "bétons armés" and "semelles" are
    // plural forms.
    QVERIFY(pdf(u"dtr"_s, {u"Les bétons armés des semelles continues."_s}));
    // The same two words, three pages apart and on one page.
    QVERIFY(pdf(u"p1"_s, {u"Granulats roulés."_s, u"Sommaire"_s, u"Sommaire"_s, u"Sables concassés."_s}));
    // P2 has both words on page 2. P1 has them on pages 1 and 4, and its expected hit names page
    // 1, where the first word is.
    QVERIFY(pdf(u"p2"_s, {u"Sommaire"_s, u"Granulats et sables concassés."_s}));
    m_index = TextIndex::pathFor(m_folder.path());
    // Every document's link is passed, empty ones included. Only the five links that name a
    // written PDF are read.
    QStringList links;
    for (const Document &document : std::as_const(m_documents))
        links.append(document.link);
    const IndexSummary summary = updateIndex(m_folder.path(), links, m_index);
    QVERIFY2(summary.error.isEmpty(), qPrintable(summary.error));
    // One for each PDF written above: e1, e2, dtr, p1 and p2.
    QCOMPARE(summary.read, 5);
}

void TestFrenchSearch::found_data()
{
    QTest::addColumn<QString>("query");
    // A document's own fields give page 0, and a PDF page gives its number. An empty string
    // expects no hit at all.
    QTest::addColumn<QString>("found"); // code@page, best first

    // Plurals and feminine forms, in the fields and in the text.
    QTest::newRow("plural finds singular") << u"bétons"_s << u"E2@2 SC@0 T@0 DTR@1"_s;
    // Without accents, "betons" must reach the same four documents in the same order as "bétons".
    QTest::newRow("plural typed without accents") << u"betons"_s << u"E2@2 SC@0 T@0 DTR@1"_s;
    // DTR's title is singular and F2's is plural. Each query form must find both.
    QTest::newRow("plural and feminine") << u"fondations superficielles"_s << u"DTR@0 F2@0"_s;
    QTest::newRow("singular and feminine") << u"fondation superficielle"_s << u"DTR@0 F2@0"_s;
    // G's "superficiels" is masculine plural and is found from the feminine singular. DTR and F2
    // keep their order from the row above.
    QTest::newRow("feminine finds masculine plural") << u"superficielle"_s << u"DTR@0 F2@0 G@0"_s;
    // SC's "Armé" and T's "armé" are in titles. E2's page 2 has "armé" and DTR's page 1 has
    // "armés".
    QTest::newRow("feminine finds masculine in the text") << u"armée"_s << u"SC@0 T@0 E2@2 DTR@1"_s;
    // DTR has "semelle" as a keyword and "semelles" on page 1. The expected hit names page 1, not
    // 0.
    QTest::newRow("plural in the keywords") << u"semelles"_s << u"DTR@1"_s;
    // SC's keyword is "isolante", so the masculine must reach the feminine.
    QTest::newRow("masculine finds feminine keyword") << u"isolant"_s << u"SC@0"_s;
    // G's only match is "Travaux généraux" in its sixth field.
    QTest::newRow("-aux finds -al") << u"général"_s << u"G@0"_s;
    // A bare beginning still matches "fondation" and "fondations" in the titles.
    QTest::newRow("prefix still") << u"fond"_s << u"DTR@0 F2@0"_s;
    // It shares "béton" at its start, but it must not be reduced to it: no document matches.
    QTest::newRow("same beginning, other word") << u"bétonnière"_s << QString();
    // E2's page 3 has the singular "précontraint". No title carries the word, so the page is
    // named.
    QTest::newRow("plural in the text only") << u"précontraints"_s << u"E2@3"_s;
    // DTR is the only document with both words: the keyword "semelle" and "continues" on page 1.
    QTest::newRow("keyword and text") << u"semelle continue"_s << u"DTR@1"_s;
    // References with and without their separators.
    QTest::newRow("reference without space") << u"NA5113"_s << u"NA@0"_s;
    QTest::newRow("reference as typed") << u"NA 5113"_s << u"NA@0"_s;
    // "NF EN 1992-1-1" without separators begins "nfen1992". Only E2 matches, and at page 0.
    QTest::newRow("reference without spaces, cut") << u"nfen1992"_s << u"E2@0"_s;
    // "nfen199" begins both "nfen1991…" and "nfen1992…". E1 comes before E2, as in m_documents.
    QTest::newRow("reference beginning, two documents") << u"nfen199"_s << u"E1@0 E2@0"_s;
    QTest::newRow("reference with a dot") << u"dtrb1.3"_s << u"DTR@0"_s;
    // (its "b" also begins "bétons" on the first page)
    QTest::newRow("reference with hyphens") << u"DTR-B-1.3"_s << u"DTR@1"_s;
    QTest::newRow("reference with slashes") << u"DTR/B1/3"_s << u"DTR@0"_s;
    // "en1992" sits inside "nfen1992…" but does not begin it, so there is no hit.
    QTest::newRow("reference's middle is not its beginning") << u"en1992"_s << QString();
    // "nfen1993" matches no reference.
    QTest::newRow("reference that does not exist") << u"nfen1993"_s << QString();
    // Phrases.
    QTest::newRow("phrase in the text") << u"\"béton armé\""_s << u"T@0 E2@2 DTR@1"_s;
    // No field or page has "armé" directly followed by "béton", so nothing is found.
    QTest::newRow("phrase in another order") << u"\"armé béton\""_s << QString();
    // SC's title holds "le béton". E2 is named at page 2, where "Le béton armé" comes before page
    // 3's "Le béton précontraint".
    QTest::newRow("phrase in the title before the text") << u"\"le béton\""_s << u"SC@0 E2@2 DTR@1"_s;
    // A quote that is never closed still makes a phrase, and the hits are the same as with both
    // quotes.
    QTest::newRow("phrase left open") << u"\"béton armé"_s << u"T@0 E2@2 DTR@1"_s;
    // Only DTR has both the phrase and a form of "semelle".
    QTest::newRow("phrase and a word") << u"\"béton armé\" semelle"_s << u"DTR@1"_s;
    // Exclusions.
    QTest::newRow("exclusion in the text") << u"béton -précontraint"_s << u"SC@0 T@0 DTR@1"_s;
    // "chanvre" is only in SC's title, so SC goes and the rest keep their order.
    QTest::newRow("exclusion in the title") << u"béton -chanvre"_s << u"E2@2 T@0 DTR@1"_s;
    // T, E2 and DTR all hold the phrase, so only SC remains.
    QTest::newRow("excluded phrase") << u"béton -\"béton armé\""_s << u"SC@0"_s;
    // DTR has the form "semelle" (keyword) and "semelles" (page 1), and that is enough to exclude
    // it.
    QTest::newRow("exclusion by form") << u"béton -semelles"_s << u"E2@2 SC@0 T@0"_s;
    // A query made only of exclusions returns nothing, not every document.
    QTest::newRow("exclusions only") << u"-béton"_s << QString();
    QTest::newRow("exclusions only, several") << u"-béton -\"fondation superficielle\""_s << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("empty quotes") << u"\"\""_s << QString();
    // Order.
    QTest::newRow("whole word before a word's beginning") << u"eurocode 2"_s << u"E2@0 E1@0"_s;
    // T's title has both words side by side. SC's title has them apart, so SC comes after T.
    QTest::newRow("words following each other in the title first") << u"béton armé"_s
                                                                     << u"T@0 SC@0 E2@2 DTR@1"_s;
    // P2 holds both words on one page and ranks above P1, whose words are three pages apart.
    QTest::newRow("fewer pages apart first") << u"granulats concassés"_s << u"P2@2 P1@1"_s;
}

void TestFrenchSearch::found()
{
    QFETCH(QString, query);
    QFETCH(QString, found);
    // A new search is built for each row over the shared documents and index.
    QuickSearch search(m_documents, m_index);
    QStringList got;
    for (const QuickHit &hit : search.find(query, 0))
        got.append(search.documents().at(hit.document).code + u'@' + QString::number(hit.page));
    // Tokens are joined in the order find returns them, so a ranking change fails the row.
    QCOMPARE(got.join(u' '), found);
}

void TestFrenchSearch::extractFindsTheForm_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("extract");

    // The extract is the page line that holds "semelles", though the query is singular.
    QTest::newRow("singular typed, plural in the text") << u"semelle"_s
                                                        << u"Les bétons armés des semelles continues."_s;
    QTest::newRow("plural typed, singular in the text") << u"précontraints"_s << u"Le béton précontraint."_s;
    // The phrase spans "armé et" in E2's page 2, and that page's line is the extract.
    QTest::newRow("phrase") << u"\"armé et\""_s << u"Le béton armé et ses armatures."_s;
}

void TestFrenchSearch::extractFindsTheForm()
{
    QFETCH(QString, query);
    QFETCH(QString, extract);
    QuickSearch search(m_documents, m_index);
    const QList<QuickHit> hits = search.find(query);
    // first() must not be called on an empty list, so the row stops here if nothing was found.
    QVERIFY(!hits.isEmpty());
    // Only the best hit is checked, using find's default second argument.
    QCOMPARE(hits.first().extract, extract);
}

QTEST_MAIN(TestFrenchSearch)
#include "tst_frenchsearch.moc"
