// SPDX-License-Identifier: GPL-3.0-or-later
// The documents' fields as the quick search keeps them (DocumentList) and
// the index of their words (MetadataIndex), its answers checked against a
// plain scan of every field of every document on words that fold in tricky
// ways: ligatures, œ, accents and case, apostrophes, hyphens, fractions,
// references written with and without their separators.
#include "fulltext/Document.h"
#include "fulltext/MetadataIndex.h"
#include "fulltext/QueryParser.h"
#include "fulltext/Stems.h"
#include "fulltext/Words.h"

#include <QtTest>

#include <array>

using namespace Qt::StringLiterals;
using namespace kelvane::fulltext;

namespace {

// code, reference, title, complement, keywords 1 and 2, link
const QList<Document> &documents()
{
    // Six documents. The fifth has every field empty, so the index and the scans must cope with a
    // document that has no words at all. The second and sixth hold the DTU reference with and
    // without its separators.
    static const QList<Document> list = {
        {u"D1"_s, u"NF EN 1992-1-1"_s, u"Calcul des structures en béton armé"_s, u"Règles générales"_s,
         u"BÉTONS; armatures"_s, u"Eurocode 2"_s, u"NF EN 1992"_s},
        {u"D2"_s, u"DTU 20.1"_s, u"Ouvrages en maçonnerie de petits éléments"_s, u"Œuvre et cœur des murs"_s,
         u"maçonnerie"_s, u""_s, u"dtu\\20.1"_s},
        {u"D3"_s, u"NA 5113"_s, u"Granulats pour bétons : définitions"_s, u"la ﬁbre et l'isolation"_s,
         u"toiture-terrasse"_s, u"½ pièce"_s, u""_s},
        {u"D4"_s, u"NA5113-2"_s, u"L'ISOLATION THERMIQUE DES MURS"_s, u""_s, u"Étanchéité"_s, u"oeuvre coeur"_s,
         u"a/b"_s},
        {u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s},
        {u"D6"_s, u"DTU20"_s, u"Béton béton BETON"_s, u"murs de soutènement, mur de clôture"_s, u"fibre"_s,
         u"isolations"_s, u"ω"_s},
    };
    return list;
}

// Maps 0 to the title, 1 to the reference, then the complement and the two keyword fields; code
// and link are never searched, and f must lie in 0 to 4.
QString field(const Document &document, int f)
{
    const std::array<const QString *, 5> fields{&document.title, &document.reference, &document.complement,
                                                &document.keywords1, &document.keywords2};
    return *fields[std::size_t(f)];
}

// Each word of a field as the index takes it: the pieces a typed word
// folds into, with the typed word's stem.
struct Piece {
    QString folded;
    QString stem;
};

// Walks the folded words of a field and, once per starting position, folds the typed text there
// into all its pieces, each paired with the stem of the whole typed word, so the pieces of one
// word share one stem.
QList<Piece> pieces(const QString &text)
{
    QList<Piece> found;
    qsizetype spanStart = -1;
    forEachFoldedWord(text, [&](qsizetype start, qsizetype end, const QString &) {
        // Once the first callback at a start has appended every piece foldedWords gives for the
        // typed word, later callbacks at that same start are skipped so no piece is appended
        // twice.
        if (start == spanStart)
            return false;
        spanStart = start;
        const QString typed = text.mid(start, end - start);
        const QString stem = frenchStem(typed);
        for (const QString &folded : foldedWords(typed))
            found.append({folded, stem});
        return false;
    });
    return found;
}

// A piece matches when its folded form begins with the query word's folded form, or when the query
// word has a stem equal to the piece's; an empty query stem never matches by stem.
bool matches(const QueryWord &word, const Piece &piece)
{
    return piece.folded.startsWith(word.folded) || (!word.stem.isEmpty() && piece.stem == word.stem);
}

// Whole is the stricter test: folded forms equal, not merely a prefix. A query whose folded form
// is a strict prefix of the piece's matches it but is whole only through an equal stem.
bool isWhole(const QueryWord &word, const Piece &piece)
{
    return piece.folded == word.folded || (!word.stem.isEmpty() && piece.stem == word.stem);
}

// Fields 0 and 1, title and reference, share one place bit; the other three fields share the
// other.
std::uint8_t placeOf(int f)
{
    return f < 2 ? InTitleOrReference : InOtherField;
}

// What mark() gives, found by reading every field.
std::vector<std::uint8_t> scannedMarks(const QueryWord &word)
{
    // One mark per document, in the documents' order, so it compares element by element with the
    // marks the index fills.
    std::vector<std::uint8_t> marks;
    for (const Document &document : documents()) {
        std::uint8_t mark = 0;
        for (int f = 0; f < 5; ++f) {
            for (const Piece &piece : pieces(field(document, f))) {
                if (matches(word, piece))
                    mark |= placeOf(f);
                // The whole flag of a place sits two bits above its found flag; since a whole
                // piece also matches, it sets both bits of its place.
                if (isWhole(word, piece))
                    mark |= std::uint8_t(placeOf(f) << 2);
            }
        }
        marks.push_back(mark);
    }
    return marks;
}

// What sequenceFields() gives, found by reading every field.
std::uint8_t scannedSequence(const Document &document, const QList<QueryWord> &words)
{
    // Sets a field's place bit when the query words match consecutive pieces of that field in
    // order; whole flags are never set here.
    std::uint8_t found = 0;
    for (int f = 0; f < 5; ++f) {
        const QList<Piece> all = pieces(field(document, f));
        // Each start i leaves room for every word, so a field with fewer pieces than words never
        // holds the sequence.
        for (qsizetype i = 0; i + words.size() <= all.size(); ++i) {
            qsizetype k = 0;
            while (k < words.size() && matches(words.at(k), all.at(i + k)))
                ++k;
            if (k == words.size())
                found |= placeOf(f);
        }
    }
    return found;
}

QList<QueryWord> queryWordsOf(const QString &query)
{
    QList<QueryWord> words;
    // Only required terms are kept, each adding all its words in order, so a query of several
    // words becomes one flat sequence.
    for (const QueryTerm &term : QueryParser::parse(query).required)
        words.append(term.words);
    return words;
}

} // namespace

class TestMetadataIndex : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void documentList();
    void marks_data();
    void marks();
    void references_data();
    void references();
};

void TestMetadataIndex::documentList()
{
    // A DocumentList built from the documents must give each one back unchanged and in order, the
    // blank fifth included.
    const DocumentList list(documents());
    QCOMPARE(list.size(), documents().size());
    qsizetype count = 0;
    for (const Document &read : list) {
        const Document &written = documents().at(count++);
        QCOMPARE(read.code, written.code);
        QCOMPARE(read.reference, written.reference);
        QCOMPARE(read.title, written.title);
        QCOMPARE(read.complement, written.complement);
        QCOMPARE(read.keywords1, written.keywords1);
        QCOMPARE(read.keywords2, written.keywords2);
        QCOMPARE(read.link, written.link);
    }
    QCOMPARE(count, documents().size());
    QCOMPARE(list.field(1, DocumentList::Complement), u"Œuvre et cœur des murs"_s);
    // Document 2 is D3, whose second keywords hold a fraction and an accent, so the UTF-8 bytes
    // must match exactly.
    QCOMPARE(list.fieldUtf8(2, DocumentList::Keywords2), u"½ pièce"_s.toUtf8());
    // Empty strings come back null, not just empty, both for the blank document and for D2's empty
    // second keywords.
    QVERIFY(list.at(4).title.isNull());
    QVERIFY(list.field(1, DocumentList::Keywords2).isNull());
    QVERIFY(DocumentList().isEmpty());
}

void TestMetadataIndex::marks_data()
{
    QTest::addColumn<QString>("query");
    // The queries cover case, accents, œ and the fi ligature, an apostrophe, hyphenated keywords,
    // digits, a fraction, a Greek letter, a word found nowhere, and queries of several words for
    // the sequence check.
    const QStringList queries = {
        u"beton"_s,      u"BÉTONS"_s,     u"bét"_s,
        u"œuvre"_s,      u"oeuvre"_s,     u"coeur"_s,
        u"fibre"_s,      u"ﬁ"_s,          u"l'isolation"_s,
        u"isolation"_s,  u"isol"_s,       u"etancheite"_s,
        u"toiture"_s,    u"terrasse"_s,   u"1"_s,
        u"½"_s,          u"dtu"_s,        u"20"_s,
        u"na5113"_s,     u"murs"_s,       u"mur"_s,
        u"maconnerie"_s, u"ω"_s,          u"zzz"_s,
        u"calcul des"_s, u"mur de"_s,     u"murs de soutènement"_s,
        u"béton armé"_s, u"eurocode 2"_s, u"de"_s,
        u"a"_s,
    };
    for (const QString &query : queries)
        QTest::newRow(qPrintable(query)) << query;
}

// Each word's marks, and the fields where the query's words follow each
// other, as the plain scan finds them.
void TestMetadataIndex::marks()
{
    QFETCH(QString, query);
    // Built over all six documents, the blank one included, so documentCount must be six.
    const MetadataIndex index{DocumentList(documents())};
    QCOMPARE(index.documentCount(), int(documents().size()));
    const QList<QueryWord> words = queryWordsOf(query);
    QVERIFY(!words.isEmpty());
    std::vector<MetadataIndex::Matcher> matchers;
    for (const QueryWord &word : words) {
        std::vector<std::uint8_t> marks(documents().size());
        // Each matcher is kept for the sequence check below.
        matchers.push_back(index.matcher(word));
        index.mark(matchers.back(), marks);
        QCOMPARE(marks, scannedMarks(word));

        // markPrefix takes only the folded text, so its expected marks come from a scan with the
        // stem cleared and the whole flags masked off.
        std::vector<std::uint8_t> prefixMarks(documents().size());
        index.markPrefix(word.folded, prefixMarks);
        QueryWord prefixOnly = word;
        prefixOnly.stem.clear();
        std::vector<std::uint8_t> expected = scannedMarks(prefixOnly);
        for (std::uint8_t &mark : expected)
            mark &= InTitleOrReference | InOtherField;
        QCOMPARE(prefixMarks, expected);
    }
    // Pointers are taken only after every matcher is pushed, since an earlier push_back could move
    // the vector's elements and leave them dangling.
    std::vector<const MetadataIndex::Matcher *> sequence;
    for (const MetadataIndex::Matcher &matcher : matchers)
        sequence.push_back(&matcher);
    for (int d = 0; d < int(documents().size()); ++d)
        QCOMPARE(index.sequenceFields(d, sequence), scannedSequence(documents().at(d), words));
    // Document indexes outside 0 to 5 must give no fields at all.
    QCOMPARE(index.sequenceFields(-1, sequence), std::uint8_t(0));
    QCOMPARE(index.sequenceFields(int(documents().size()), sequence), std::uint8_t(0));
}

void TestMetadataIndex::references_data()
{
    // compact is a reference typed without spaces or separators; found lists documents whose
    // reference begins with it, whole those whose reference it spells completely.
    QTest::addColumn<QString>("compact");
    QTest::addColumn<QList<int>>("found");
    QTest::addColumn<QList<int>>("whole");
    QTest::newRow("all of one") << u"na5113"_s << QList<int>{2, 3} << QList<int>{2};
    // dtu20 begins D2's "DTU 20.1" and spells all of D6's "DTU20", so only D6 is whole.
    QTest::newRow("a beginning") << u"dtu20"_s << QList<int>{1, 5} << QList<int>{5};
    // nfen19921 begins D1's reference but stops before its last part, so D1 is found but not
    // whole.
    QTest::newRow("several") << u"nfen19921"_s << QList<int>{0} << QList<int>{};
    QTest::newRow("whole, with its parts") << u"nfen199211"_s << QList<int>{0} << QList<int>{0};
    // 5113 lies inside "NA 5113" and "NA5113-2" but begins neither.
    QTest::newRow("not a beginning") << u"5113"_s << QList<int>{} << QList<int>{};
    QTest::newRow("past every reference") << u"zz"_s << QList<int>{} << QList<int>{};
    // A null string must not match the blank document's empty reference.
    QTest::newRow("empty") << QString() << QList<int>{} << QList<int>{};
}

// References run together, found by their beginning, and whole when all of
// one is typed; the empty reference of the empty document is never found.
void TestMetadataIndex::references()
{
    QFETCH(QString, compact);
    QFETCH(QList<int>, found);
    QFETCH(QList<int>, whole);
    const MetadataIndex index{DocumentList(documents())};
    std::vector<std::uint8_t> marks(documents().size());
    index.markReference(compact, marks);
    QList<int> foundNow, wholeNow;
    // Documents are collected in index order, so the lists compare directly with the expected
    // ones.
    for (int d = 0; d < int(marks.size()); ++d) {
        if (marks[std::size_t(d)] & InTitleOrReference)
            foundNow.append(d);
        if (marks[std::size_t(d)] & WholeInTitleOrReference)
            wholeNow.append(d);
    }
    QCOMPARE(foundNow, found);
    QCOMPARE(wholeNow, whole);
}

QTEST_GUILESS_MAIN(TestMetadataIndex)
#include "tst_metadataindex.moc"
