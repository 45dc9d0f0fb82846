// The one folding every finder compares text with (quick search, text
// index, catalogue filter, locate box, criteria search).
#include "data/Folding.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kelvane;

class TestFolding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fold_data();
    void fold();
};

void TestFolding::fold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");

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
    QTest::newRow("superscript") << u"m² et m³"_s << u"m2 et m3"_s;
    QTest::newRow("full-width") << u"ＮＦ ＥＮ"_s << u"nf en"_s;
    QTest::newRow("accents") << u"élevée à l'été"_s << u"elevee a l'ete"_s;
    QTest::newRow("accent as a separate mark") << u"be\u0301ton"_s << u"beton"_s;
    QTest::newRow("accented capitals") << u"ÉLEVÉE ÇA"_s << u"elevee ca"_s;
    QTest::newRow("ascii capitals") << u"Béton ARMÉ NF-P 18"_s << u"beton arme nf-p 18"_s;
    QTest::newRow("plain capitals") << u"DTU 20.1"_s << u"dtu 20.1"_s;
    QTest::newRow("already folded") << u"coefficient d'efficacite"_s << u"coefficient d'efficacite"_s;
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

QTEST_GUILESS_MAIN(TestFolding)
#include "tst_folding.moc"
