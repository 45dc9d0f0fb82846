// SPDX-License-Identifier: GPL-3.0-or-later
// The quick search's matching rule and order, on documents whose PDFs are
// indexed for real.
#include "fulltext/IndexUpdate.h"
#include "fulltext/QuickSearch.h"
#include "fulltext/TextIndex.h"
#include "fulltext/Words.h"
#include "TestPdf.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kelvane::fulltext;

// Every test shares the documents and the index that initTestCase builds once.
class TestQuickSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void words_data();
    void words();
    void rule_data();
    void rule();
    void extractShowsTheMatch();
    void passage_data();
    void passage();
    void metadataBeforeAnyIndex();

private:
    // A hit's document field is an index into this list, in this order.
    QList<Document> m_documents;
    // Used as XDG_CACHE_HOME, so the index is written under this folder.
    QTemporaryDir m_cache;
    QTemporaryDir m_folder;
    QString m_index;
};

void TestQuickSearch::initTestCase()
{
    QVERIFY(m_cache.isValid() && m_folder.isValid());
    // Set before TextIndex::pathFor is called, which the check below confirms by the index path
    // starting with this folder.
    qputenv("XDG_CACHE_HOME", m_cache.path().toUtf8());
    // The last field is each document's link inside doc: D2 has none, D3 uses a backslash for the
    // subfolder, and D4's link climbs out of doc toward D1's file.
    m_documents = {
        {u"D1"_s, u"NF EN 1992-1-1"_s, u"Béton armé — Règles de calcul"_s, {}, {}, {}, u"d1"_s},
        {u"D2"_s, u"DTU 20.1"_s, u"MAÇONNERIE"_s, u"Ouvrages en petits éléments"_s, u"brique;parpaing"_s, {}, {}},
        {u"D3"_s, u"DTU 31.1"_s, u"Charpente bois"_s, {}, {}, u"Ossature"_s, u"sous\\d3"_s},
        {u"D4"_s, u"Guide"_s, u"Mémento"_s, {}, {}, {}, u"../d1"_s},
        {u"D5"_s, u"FD P 18-011"_s, u"Œil-de-bœuf et lucarnes"_s, {}, {}, {}, u"d5"_s},
    };
    QVERIFY(QDir(m_folder.path()).mkpath(u"doc/sous"_s));
    // D1's first page holds "charpente" and "CALCUL" in capitals, and its second page holds
    // "précontraint", both used by the rules below.
    QVERIFY(testing::writeTextPdf(m_folder.filePath(u"doc/d1.pdf"_s),
                                  {u"Les armatures du plancher, la charpente et le CALCUL des dalles."_s,
                                   u"Ferraillage précontraint, l'acier."_s}));
    QVERIFY(testing::writeTextPdf(m_folder.filePath(u"doc/sous/d3.pdf"_s),
                                  {u"Assemblages par tenons."_s, u"Le béton de propreté sous les poteaux."_s}));
    // Ligature characters, as typeset PDFs hold them: the extracted text
    // keeps them (checked below), the words must still be found.
    const QString typeset = u"Le coeﬃcient de certiﬁcation, la ﬂexion, l'eﬀort et la mise en œuvre : 3 m²."_s;
    QVERIFY(testing::writeTextPdf(m_folder.filePath(u"doc/d5.pdf"_s), {u"Sommaire"_s, typeset}));
    m_index = TextIndex::pathFor(m_folder.path());
    QVERIFY(m_index.startsWith(m_cache.path() + u"/kelvane/"_s));
    QStringList links;
    for (const Document &document : std::as_const(m_documents))
        links.append(document.link);
    // Three files are read: D1, D3 under doc/sous through its backslash link, and D5.
    const IndexSummary summary = updateIndex(m_folder.path(), links, m_index);
    QVERIFY2(summary.error.isEmpty(), qPrintable(summary.error));
    QCOMPARE(summary.files, 3); // D2 has no link, D4's link leaves doc
    QCOMPARE(summary.read, 3);
    TextIndex index;
    QVERIFY(index.openForReading(m_index));
    // Files are keyed by their path below the folder, -1 when absent; page 2 is the second page,
    // as text pages count from 1.
    const QString extracted = index.pageText(index.fileIds().value(u"doc/d5.pdf"_s, -1), 2);
    for (const char16_t ligature : {u'ﬁ', u'ﬂ', u'ﬀ', u'ﬃ', u'œ'})
        QVERIFY2(extracted.contains(QChar(ligature)), qPrintable(extracted));
}

void TestQuickSearch::words_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("accents, capitals, punctuation")
        << u"Béton ARMÉ, NF-P 18"_s << QStringList{u"beton"_s, u"arme"_s, u"nf"_s, u"p"_s, u"18"_s};
    QTest::newRow("ligatures") << u"coeﬃcient ﬂexion"_s << QStringList{u"coefficient"_s, u"flexion"_s};
    QTest::newRow("oe and ae") << u"Œuvre, vitæ"_s << QStringList{u"oeuvre"_s, u"vitae"_s};
    QTest::newRow("superscript") << u"3 m²"_s << QStringList{u"3"_s, u"m2"_s};
    QTest::newRow("full-width") << u"ＮＦ ＥＮ"_s << QStringList{u"nf"_s, u"en"_s};
    // A fraction folds to digits around a slash: its pieces are words.
    QTest::newRow("folded to pieces") << u"pente ½"_s << QStringList{u"pente"_s, u"1"_s, u"2"_s};
}

// Each expected word is folded again and must come back alone and unchanged, as the index cuts
// query words once more.
void TestQuickSearch::words()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(foldedWords(text), words);
    // The index cuts a query word again: it must come back whole.
    for (const QString &word : std::as_const(words))
        QCOMPARE(foldedWords(word), QStringList{word});
}

// Page 0 stands for a match in the document's code, title, complement or keywords; pages from 1
// are text pages, and metadata hits come before text hits.
void TestQuickSearch::rule_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("found"); // code@page, best first

    QTest::newRow("accents ignored") << u"beton"_s << u"D1@0 D3@2"_s;
    QTest::newRow("case ignored") << u"BÉTON"_s << u"D1@0 D3@2"_s;
    QTest::newRow("accent in data upper case") << u"maconnerie"_s << u"D2@0"_s;
    QTest::newRow("prefix") << u"bét"_s << u"D1@0 D3@2"_s;
    QTest::newRow("inside a word is not a match") << u"eton"_s << QString();
    QTest::newRow("spaces around") << u"   ossature  "_s << u"D3@0"_s;
    QTest::newRow("title above text, whatever the order") << u"charpente"_s << u"D3@0 D1@1"_s;
    QTest::newRow("several words in title") << u"béton calcul"_s << u"D1@1"_s;
    QTest::newRow("words in title and text") << u"armé plancher"_s << u"D1@1"_s;
    QTest::newRow("words only in text, on two pages") << u"assemblages propreté"_s << u"D3@1"_s;
    QTest::newRow("one word missing") << u"béton xylophone"_s << QString();
    QTest::newRow("reference") << u"dtu"_s << u"D2@0 D3@0"_s;
    QTest::newRow("reference with punctuation") << u"20.1"_s << u"D2@0"_s;
    QTest::newRow("reference words in another order") << u"1-1 en nf"_s << u"D1@0"_s;
    QTest::newRow("complement") << u"ouvrages"_s << u"D2@0"_s;
    QTest::newRow("first keyword column") << u"parpaing"_s << u"D2@0"_s;
    QTest::newRow("second keyword column") << u"ossature"_s << u"D3@0"_s;
    QTest::newRow("punctuation between words") << u"brique, parpaing !"_s << u"D2@0"_s;
    QTest::newRow("text only, later page") << u"ferraillage"_s << u"D1@2"_s;
    QTest::newRow("text in upper case in the PDF") << u"calcul dalles"_s << u"D1@1"_s;
    QTest::newRow("empty query") << QString() << QString();
    QTest::newRow("blank query") << u"   "_s << QString();
    QTest::newRow("only punctuation") << u" ;-, "_s << QString();
    QTest::newRow("ligature ffi in the PDF") << u"coefficient"_s << u"D5@2"_s;
    QTest::newRow("ligature fi in the PDF") << u"certification"_s << u"D5@2"_s;
    QTest::newRow("ligature fl in the PDF") << u"flexion"_s << u"D5@2"_s;
    QTest::newRow("ligature ff in the PDF") << u"effort"_s << u"D5@2"_s;
    QTest::newRow("oe for œ in the PDF") << u"mise en oeuvre"_s << u"D5@2"_s;
    QTest::newRow("ligature typed, ligature in the PDF") << u"coeﬃ"_s << u"D5@2"_s;
    QTest::newRow("superscript in the PDF") << u"m2"_s << u"D5@2"_s;
    QTest::newRow("oe for œ in the title") << u"oeil boeuf"_s << u"D5@0"_s;
    QTest::newRow("full-width typed") << u"ＮＦ ＥＮ"_s << u"D1@0"_s;
    // Only D4's title has "mémento" and only D1's text has "ferraillage", so a hit here would mean
    // D4's link had been followed to D1's PDF.
    QTest::newRow("link leaving doc is never read") << u"mémento ferraillage"_s << QString();
}

void TestQuickSearch::rule()
{
    QFETCH(QString, query);
    QFETCH(QString, found);
    QuickSearch search(m_documents, m_index);
    QStringList got;
    // The code is taken from the search's own document list, at the index each hit carries.
    for (const QuickHit &hit : search.find(query, 0))
        got.append(search.documents().at(hit.document).code + u'@' + QString::number(hit.page));
    QCOMPARE(got.join(u' '), found);
}

// An unaccented query still finds page 2 of D1, and the extract keeps the PDF's accented spelling.
void TestQuickSearch::extractShowsTheMatch()
{
    QuickSearch search(m_documents, m_index);
    const QList<QuickHit> hits = search.find(u"precontraint"_s);
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits.first().page, 2);
    QVERIFY2(hits.first().extract.contains(u"précontraint"_s), qPrintable(hits.first().extract));
    // Asking for the extract again with the same query must rebuild exactly the passage the hit
    // already carries.
    QCOMPARE(search.extract(hits.first(), u"precontraint"_s), hits.first().extract);
}

void TestQuickSearch::passage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("passage");

    // Forty words "m1" to "m40", each followed by a space.
    QString numbered;
    for (int i = 1; i <= 40; ++i)
        numbered += u"m%1 "_s.arg(i);
    // The passage keeps m14 to m34 around m20 and marks each cut with an ellipsis.
    QTest::newRow("cut on both sides") << numbered << u"m20"_s
                                       << u"…m14 m15 m16 m17 m18 m19 m20 m21 m22 m23 m24 m25 m26 m27 m28 m29 m30 m31 m32 m33 m34…"_s;
    // The double space and the line break come back as single spaces.
    QTest::newRow("at the start") << u"Poutre en  béton\narmé, voir p. 3."_s << u"poutre"_s
                                  << u"Poutre en béton armé, voir p. 3."_s;
    QTest::newRow("first of the words, accents ignored") << u"Un mur. Un PLÂTRE puis un mur."_s
                                                         << u"platre mur"_s << u"Un mur. Un PLÂTRE puis un mur."_s;
    QTest::newRow("inside a word is not a match") << u"Le terrain"_s << u"rain"_s << QString();
    QTest::newRow("ligature in the text") << u"Le coeﬃcient de sécurité"_s << u"coefficient"_s
                                          << u"Le coeﬃcient de sécurité"_s;
    QTest::newRow("a word folded to pieces") << u"Une pente de ½ au plus."_s << u"2"_s
                                             << u"Une pente de ½ au plus."_s;
}

void TestQuickSearch::passage()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(QString, passage);
    // The words are taken as queryWords gives them, the same ones a preview marks.
    QCOMPARE(passageAround(text, queryWords(query)), passage);
}

// No index file exists here: "charpente" is found in D3's title only, a word found only in page
// text gives nothing, and searching must not create the file.
void TestQuickSearch::metadataBeforeAnyIndex()
{
    QuickSearch search(m_documents, m_cache.filePath(u"none.sqlite"_s));
    QCOMPARE(search.find(u"charpente"_s).size(), 1);
    QVERIFY(search.find(u"propreté"_s).isEmpty());
    QVERIFY(!QFile::exists(m_cache.filePath(u"none.sqlite"_s)));
}

QTEST_MAIN(TestQuickSearch)
#include "tst_quicksearch.moc"
