// SPDX-License-Identifier: GPL-3.0-or-later
// The one folding every finder compares text with (quick search, text
// index, catalogue filter, locate box, criteria search), and the same
// folding as the SQL function of the criteria search.
#include "data/Folding.h"
#include "data/Sqlite.h"
#include "data/UnicodeLike.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kelvane;

class TestFolding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fold_data();
    void fold();
    void sqlFold_data();
    void sqlFold();
    void sqlFoldAgreesWithFolding_data();
    void sqlFoldAgreesWithFolding();
    void sqlLikeAgreesWithLikeMatches_data();
    void sqlLikeAgreesWithLikeMatches();
};

void TestFolding::fold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");

    // Ligatures, œ, æ, ß and ẞ are expanded into plain letters, so "coeﬃcient" and "coefficient"
    // fold to the same text.
    QTest::newRow("ligature fi") << u"certiﬁcation"_s << u"certification"_s;
    QTest::newRow("ligature fl") << u"ﬂexion"_s << u"flexion"_s;
    QTest::newRow("ligature ff") << u"eﬀort"_s << u"effort"_s;
    QTest::newRow("ligature ffi") << u"coeﬃcient"_s << u"coefficient"_s;
    QTest::newRow("ligature ffl") << u"souﬄerie"_s << u"soufflerie"_s;
    QTest::newRow("oe") << u"mise en œuvre"_s << u"mise en oeuvre"_s;
    QTest::newRow("OE") << u"ŒUVRE"_s << u"oeuvre"_s;
    QTest::newRow("ae") << u"curriculum vitæ"_s << u"curriculum vitae"_s;
    QTest::newRow("AE") << u"ÆRATION"_s << u"aeration"_s;
    QTest::newRow("sharp s") << u"Straße"_s << u"strasse"_s;
    QTest::newRow("capital sharp s") << u"STRAẞE"_s << u"strasse"_s;
    // Superscript digits and full-width letters become their ASCII forms.
    QTest::newRow("superscript") << u"m² et m³"_s << u"m2 et m3"_s;
    QTest::newRow("full-width") << u"ＮＦ ＥＮ"_s << u"nf en"_s;
    QTest::newRow("accents") << u"élevée à l'été"_s << u"elevee a l'ete"_s;
    // A combining acute written after the letter is removed as well as a precomposed one.
    QTest::newRow("accent as a separate mark") << u"be\u0301ton"_s << u"beton"_s;
    QTest::newRow("accented capitals") << u"ÉLEVÉE ÇA"_s << u"elevee ca"_s;
    QTest::newRow("ascii capitals") << u"Béton ARMÉ NF-P 18"_s << u"beton arme nf-p 18"_s;
    QTest::newRow("plain capitals") << u"DTU 20.1"_s << u"dtu 20.1"_s;
    QTest::newRow("already folded") << u"coefficient d'efficacite"_s << u"coefficient d'efficacite"_s;
    // A null QString folds to a null QString.
    QTest::newRow("empty") << QString() << QString();
}

void TestFolding::fold()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(foldForMatching(text), folded);
    // Folding what is folded changes nothing: a folded query meets folded text.
    QCOMPARE(foldForMatching(folded), folded);
}

void TestFolding::sqlFold_data()
{
    QTest::addColumn<QVariant>("value");
    // The integer row shows the SQL function reading a number as its text. A null value must come
    // back as SQL null, not as an empty text.
    QTest::addColumn<QVariant>("folded"); // null: SQL null

    QTest::newRow("null stays null") << QVariant() << QVariant();
    QTest::newRow("plain") << QVariant(u"beton"_s) << QVariant(u"beton"_s);
    QTest::newRow("capitals") << QVariant(u"BETON"_s) << QVariant(u"beton"_s);
    QTest::newRow("accents and ligatures")
        << QVariant(u"Béton, ŒUVRE, coeﬃcient"_s) << QVariant(u"beton, oeuvre, coefficient"_s);
    QTest::newRow("number read as text") << QVariant(1992) << QVariant(u"1992"_s);
    QTest::newRow("empty") << QVariant(u""_s) << QVariant(u""_s);
}

void TestFolding::sqlFold()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, folded);
    sqlite3 *raw = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &raw), SQLITE_OK);
    const SqliteDb db(raw);
    // The fold function is registered on this connection only, before the statement that calls it
    // is prepared.
    registerFoldFunction(raw);
    sqlite3_stmt *rawStatement = nullptr;
    QCOMPARE(sqlite3_prepare_v2(raw, "SELECT kelvane_fold(?1)", -1, &rawStatement, nullptr), SQLITE_OK);
    const SqliteStatement statement(rawStatement);
    if (value.isNull()) {
        sqlite3_bind_null(rawStatement, 1);
    } else if (value.typeId() == QMetaType::Int) {
        sqlite3_bind_int(rawStatement, 1, value.toInt());
    } else {
        const QByteArray utf8 = value.toString().toUtf8();
        sqlite3_bind_text(rawStatement, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    QCOMPARE(sqlite3_step(rawStatement), SQLITE_ROW);
    // An expected null means the result column must have type NULL; no text is read.
    if (folded.isNull()) {
        QCOMPARE(sqlite3_column_type(rawStatement, 0), SQLITE_NULL);
        return;
    }
    // Any other result must be of type TEXT. Its length is taken from sqlite3_column_bytes, not
    // from a terminator.
    QCOMPARE(sqlite3_column_type(rawStatement, 0), SQLITE_TEXT);
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(rawStatement, 0));
    QCOMPARE(QString::fromUtf8(text, sqlite3_column_bytes(rawStatement, 0)), folded.toString());
}

void TestFolding::sqlFoldAgreesWithFolding_data()
{
    // The SQL function folds accented Latin straight from the bytes; these
    // texts must come out byte for byte as foldForMatching() folds them,
    // whether they take that road or the general one.
    QTest::addColumn<QByteArray>("utf8");

    // Builds one text of every code point from U+0020 to U+024F.
    QString latin; // every letter and sign the byte road folds, in one text
    for (char16_t c = 0x20; c < 0x250; ++c)
        latin += QChar(c);
    QTest::newRow("every code point below U+0250") << latin.toUtf8();
    // The same code points after toUpper, so the capital forms are folded as well.
    QTest::newRow("the same, capitals and small letters reversed") << QString(latin).toUpper().toUtf8();
    QString punctuation; // the same for the typographic signs
    for (char16_t c = 0x2000; c < 0x20D0; ++c)
        punctuation += QChar(c);
    // A leading É puts accented Latin before the run of typographic signs.
    QTest::newRow("every code point from U+2000 to U+20CF") << (u"É"_s + punctuation).toUtf8();
    QTest::newRow("typographic signs in a title") << u"Béton — « l’œuvre » … 5 ‰, 10 € ‼ x⁴"_s.toUtf8();
    QTest::newRow("combining mark for symbols just past them") << u"é\u20D0x\u20DD"_s.toUtf8();
    // Broken UTF-8 rows: the SQL result must equal what foldForMatching gives for the text
    // QString::fromUtf8 decodes from the same bytes.
    QTest::newRow("truncated three-byte sequence") << QByteArray("\xc3\xa9\xe2\x80");
    QTest::newRow("French title") << u"Mise en œuvre des bétons à hautes performances — Ç'EST ÇA"_s.toUtf8();
    QTest::newRow("compatibility signs") << u"½ µm² ª º ¨ ´ ¸ ŉ ǅ ǈ ǋ Ǳ ſ ĳ Ŀ"_s.toUtf8();
    QTest::newRow("C1 controls and no-break space") << QByteArray("a\xc2\x80\xc2\x9f\xc2\xa0\x62");
    QTest::newRow("mark written apart") << u"Be\u0301ton e\u0327\u0301"_s.toUtf8();
    QTest::newRow("Greek and ligature after Latin") << u"Éléments ΣΊΣΥΦΟΣ ﬁn"_s.toUtf8();
    QTest::newRow("full-width after accents") << u"été ＮＦ"_s.toUtf8();
    QTest::newRow("outside the BMP") << u"béton 𝐀𝐁"_s.toUtf8();
    QTest::newRow("truncated sequence at the end") << QByteArray("b\xc3\xa9ton\xc3");
    QTest::newRow("overlong encoding") << QByteArray("\xc3\xa9\xc1\x81x");
    QTest::newRow("stray continuation byte") << QByteArray("\xc3\xa9\xa9");
    QTest::newRow("lead byte without continuation") << QByteArray("\xc3(\xc3\xa9");
}

void TestFolding::sqlFoldAgreesWithFolding()
{
    QFETCH(QByteArray, utf8);
    sqlite3 *raw = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &raw), SQLITE_OK);
    const SqliteDb db(raw);
    registerFoldFunction(raw);
    sqlite3_stmt *rawStatement = nullptr;
    QCOMPARE(sqlite3_prepare_v2(raw, "SELECT kelvane_fold(?1)", -1, &rawStatement, nullptr), SQLITE_OK);
    const SqliteStatement statement(rawStatement);
    sqlite3_bind_text(rawStatement, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    QCOMPARE(sqlite3_step(rawStatement), SQLITE_ROW);
    // The folded bytes are taken with their length from sqlite3_column_bytes.
    const QByteArray folded(reinterpret_cast<const char *>(sqlite3_column_text(rawStatement, 0)),
                            sqlite3_column_bytes(rawStatement, 0));
    // The comparison is on UTF-8 bytes, so the two folds must agree byte for byte.
    QCOMPARE(folded, foldForMatching(QString::fromUtf8(utf8)).toUtf8());
}

void TestFolding::sqlLikeAgreesWithLikeMatches_data()
{
    // The SQL LIKE matches plain ASCII where it lies and decodes other
    // UTF-8 itself; either road must answer as likeMatches() on the text
    // QString reads, broken sequences included.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("ASCII, capitals") << u"%beton arme%"_s << QByteArray("NF BETON ARME");
    QTest::newRow("ASCII, no match") << u"%beton%"_s << QByteArray("Betn");
    QTest::newRow("ASCII text, accented pattern") << u"%béton%"_s << QByteArray("beton");
    QTest::newRow("ASCII, one-character wildcard") << u"b_ton"_s << QByteArray("BETON");
    QTest::newRow("accents, capitals") << u"%élevée%"_s << u"Résistance ÉLEVÉE"_s.toUtf8();
    QTest::newRow("sign after the match") << u"%n°%"_s << u"Loi N° 90-29"_s.toUtf8();
    QTest::newRow("outside the BMP") << u"%𝐀_"_s << u"x𝐀é"_s.toUtf8();
    QTest::newRow("Greek final sigma folds") << u"%σ"_s << u"ΣΊΣΥΦΟΣ"_s.toUtf8();
    QTest::newRow("broken sequence") << u"b%ton"_s << QByteArray("b\xc3ton");
    QTest::newRow("overlong encoding") << u"%a_x"_s << QByteArray("a\xc1\x81x");
    QTest::newRow("surrogate encoded") << u"a_b"_s << QByteArray("a\xed\xa0\x80" "b");
    QTest::newRow("byte order mark") << u"_béton"_s << QByteArray("\xef\xbb\xbf") + u"béton"_s.toUtf8();
    QTest::newRow("truncated at the end") << u"%é"_s << QByteArray("b\xc3\xa9ton\xc3");
}

void TestFolding::sqlLikeAgreesWithLikeMatches()
{
    QFETCH(QString, pattern);
    QFETCH(QByteArray, utf8);
    sqlite3 *raw = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &raw), SQLITE_OK);
    const SqliteDb db(raw);
    // registerUnicodeLike replaces LIKE on this connection, so "?2 LIKE ?1" below runs it.
    registerUnicodeLike(raw);
    sqlite3_stmt *rawStatement = nullptr;
    // The text is ?2 and the pattern is ?1, so each row's bytes are bound exactly as given, broken
    // ones included.
    QCOMPARE(sqlite3_prepare_v2(raw, "SELECT ?2 LIKE ?1", -1, &rawStatement, nullptr), SQLITE_OK);
    const SqliteStatement statement(rawStatement);
    const QByteArray patternUtf8 = pattern.toUtf8();
    sqlite3_bind_text(rawStatement, 1, patternUtf8.constData(), int(patternUtf8.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(rawStatement, 2, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    QCOMPARE(sqlite3_step(rawStatement), SQLITE_ROW);
    // A non-zero SQL result must match likeMatches on the pattern and the text QString::fromUtf8
    // decodes from the same bytes.
    QCOMPARE(sqlite3_column_int(rawStatement, 0) != 0, likeMatches(pattern, QString::fromUtf8(utf8)));
}

QTEST_GUILESS_MAIN(TestFolding)
#include "tst_folding.moc"
