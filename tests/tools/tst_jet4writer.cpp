// SPDX-License-Identifier: GPL-3.0-or-later
#include "Jet4Writer.h"
#include "LibmdbTables.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <limits>

using namespace Qt::StringLiterals;
using jet4::ColumnType;

namespace {

jet4::Column text(const QString &name, int maxLength = 255)
{
    return {name, ColumnType::Text, maxLength};
}

jet4::Column column(const QString &name, ColumnType type)
{
    return {name, type, 255};
}

// What libmdb should return for a written row (see LibmdbTables.h).
QList<QVariant> expectedRow(const jet4::Table &table, const jet4::Row &row)
{
    QList<QVariant> out;
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QVariant &v = row.at(i);
        switch (table.columns.at(i).type) {
        case ColumnType::Boolean: out.append(v.toBool()); break;
        case ColumnType::Long: out.append(v.isNull() ? QVariant() : QVariant(v.toInt())); break;
        case ColumnType::Text: out.append(v.isNull() ? QVariant() : QVariant(v.toString())); break;
        case ColumnType::DateTime: {
            const QDateTime dt = v.toDateTime();
            out.append(v.isNull() ? QVariant()
                                  : QVariant(QDate(1899, 12, 30).daysTo(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0));
            break;
        }
        case ColumnType::Double: out.append(v.isNull() ? QVariant() : QVariant(v.toDouble())); break;
        case ColumnType::Currency: out.append(v.isNull() ? QVariant() : QVariant(v.toString())); break;
        }
    }
    return out;
}

QStringList columnNames(const jet4::Table &table)
{
    QStringList names;
    for (const jet4::Column &c : table.columns)
        names.append(c.name);
    return names;
}

// Text, long, yes/no and date-time, with nulls and an empty text.
jet4::Table kindsTable()
{
    jet4::Table t{u"Kinds"_s,
                  {text(u"Name"_s, 20), column(u"Count"_s, ColumnType::Long), column(u"Done"_s, ColumnType::Boolean),
                   column(u"When"_s, ColumnType::DateTime)},
                  {}};
    t.rows = {
        {u"first"_s, 42, true, QDateTime(QDate(2000, 1, 1), QTime(12, 0))},
        {u""_s, 0, false, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
        {QVariant(), QVariant(), QVariant(), QVariant()},
        {u"dernière \"fois\""_s, std::numeric_limits<int>::min(), true, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))},
    };
    return t;
}

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return "FAILED: " + process.readAllStandardError();
    return process.readAllStandardOutput();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestJet4Writer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, const QList<jet4::Table> &tables)
    {
        const QString path = m_dir.filePath(name);
        QString error;
        if (!jet4::writeDatabase(path, tables, &error))
            qWarning("write failed: %s", qPrintable(error));
        return path;
    }

    static void compareWithLibmdb(const QString &path, const QList<jet4::Table> &tables)
    {
        QString error;
        const QList<LibmdbTable> read = readWithLibmdb(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(read.size(), tables.size());
        for (qsizetype t = 0; t < tables.size(); ++t) {
            QCOMPARE(read[t].name, tables[t].name);
            QCOMPARE(read[t].columns, columnNames(tables[t]));
            QCOMPARE(read[t].declaredRows, tables[t].rows.size());
            QCOMPARE(read[t].rows.size(), tables[t].rows.size());
            for (qsizetype r = 0; r < tables[t].rows.size(); ++r)
                QCOMPARE(read[t].rows[r], expectedRow(tables[t], tables[t].rows[r]));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        qunsetenv("MDBICONV"); // libmdb then gives UTF-8
        QVERIFY(m_dir.isValid());
    }

    void columnKinds()
    {
        const QString path = write(u"kinds.mdb"_s, {kindsTable()});
        QString error;
        const QList<LibmdbTable> read = readWithLibmdb(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(read.size(), 1);
        const QList<QList<QVariant>> expected{
            {u"first"_s, 42, true, 36526.5},
            {u""_s, 0, false, -1.25}, // before 1899-12-30: day -1, then a quarter day
            {QVariant(), QVariant(), false, QVariant()},
            {u"dernière \"fois\""_s, std::numeric_limits<int>::min(), true, 45351 + 86399 / 86400.0},
        };
        QCOMPARE(read[0].rows, expected);
        QCOMPARE(read[0].declaredRows, 4);
    }

    void mdbExport()
    {
        jet4::Table t = kindsTable();
        t.rows.removeAt(1); // mdb-export prints dates before 1900 wrongly
        const QString path = write(u"export.mdb"_s, {t});
        const QByteArray csv = run(u"mdb-export"_s, {u"-T"_s, u"%Y-%m-%d %H:%M:%S"_s, u"-0"_s, u"NULL"_s, path, t.name});
        QCOMPARE(csv,
                 "Name,Count,Done,When\n"
                 "\"first\",42,1,\"2000-01-01 12:00:00\"\n"
                 "NULL,NULL,0,NULL\n"
                 "\"dernière \"\"fois\"\"\",-2147483648,1,\"2024-02-29 23:59:59\"\n");
    }

    void unicodeText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("compressed");
        QTest::newRow("ascii") << u"Hello"_s << true;
        QTest::newRow("accents") << u"Référentiel à jour, ç, ÿ"_s << true;
        QTest::newRow("control") << u"a\tb"_s << true;
        QTest::newRow("full") << QString(255, QChar(u'é')) << true;
        QTest::newRow("greek") << u"Ελληνικά"_s << false;
        QTest::newRow("cjk") << u"中文字符"_s << false;
        QTest::newRow("euro") << u"prix 10 €"_s << false;
    }

    void unicodeText()
    {
        QFETCH(QString, value);
        QFETCH(bool, compressed);
        const jet4::Table t{u"T"_s, {text(u"Value"_s)}, {{value}, {QVariant()}, {u""_s}}};
        const QString path = write(u"text.mdb"_s, {t});
        compareWithLibmdb(path, {t});

        QByteArray utf16;
        for (QChar c : value)
            utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        const QByteArray packed = "\xFF\xFE" + value.toLatin1();
        const QByteArray file = fileBytes(path);
        QCOMPARE(file.contains(packed), compressed);
        QCOMPARE(file.contains(utf16), !compressed);
    }

    void manyPages()
    {
        // About 1500 bytes a row: two rows a page, so the table's pages
        // need a usage map of the list kind.
        jet4::Table t{u"Many"_s, {column(u"Id"_s, ColumnType::Long)}, {}};
        for (char c = 'A'; c <= 'F'; ++c)
            t.columns.append(text(QString(QLatin1Char(c))));
        for (int i = 0; i < 3000; ++i) {
            jet4::Row row{i};
            for (int c = 0; c < 6; ++c)
                row.append(u"%1 %2 "_s.arg(i).arg(c) + QString(240, QChar(u'é')));
            t.rows.append(row);
        }
        const QString path = write(u"many.mdb"_s, {t});
        QVERIFY(QFileInfo(path).size() > 1000 * 4096);
        compareWithLibmdb(path, {t});

        const QList<QByteArray> lines = run(u"mdb-export"_s, {u"-H"_s, path, t.name}).split('\n');
        QCOMPARE(lines.size(), 3001); // and a final newline
        QVERIFY(lines[2999].startsWith("2999,\"2999 0 "));
    }

    void severalTables()
    {
        const QList<jet4::Table> tables{
            {u"Première"_s, {text(u"Code"_s, 10), column(u"Rang"_s, ColumnType::Long)}, {{u"1"_s, 1}, {u"10"_s, 5}}},
            {u"Vide"_s, {column(u"Oui"_s, ColumnType::Boolean)}, {}},
            {u"Dates"_s, {column(u"Quand"_s, ColumnType::DateTime)}, {{QDateTime(QDate(1999, 12, 31), QTime(23, 0))}, {QVariant()}}},
        };
        const QString path = write(u"several.mdb"_s, tables);
        compareWithLibmdb(path, tables);
        QCOMPARE(run(u"mdb-tables"_s, {u"-1"_s, path}), "Première\nVide\nDates\n");
    }

    void wideTable()
    {
        // 80 yes/no, 16 text, 3 long and a date; the long names make the
        // definition run over three pages.
        jet4::Table t{u"Large"_s, {}, {}};
        for (int i = 0; i < 100; ++i) {
            const ColumnType type = i < 80 ? ColumnType::Boolean
                : i < 96                   ? ColumnType::Text
                : i < 99                   ? ColumnType::Long
                                           : ColumnType::DateTime;
            t.columns.append({u"Colonne numéro %1 au nom assez long"_s.arg(i, 3, 10, QLatin1Char('0')), type, 255});
        }
        for (int r = 0; r < 50; ++r) {
            jet4::Row row;
            for (int i = 0; i < 80; ++i)
                row.append((r + i) % 3 == 0);
            for (int i = 80; i < 96; ++i)
                row.append(i == 85 && r % 2 ? QVariant() : QVariant(u"texte %1/%2 ü"_s.arg(r).arg(i)));
            row << r << -r << r * 1000 << QDateTime(QDate(2001, 2, 3).addDays(r), QTime(4, 5, 6));
            t.rows.append(row);
        }
        const QString path = write(u"wide.mdb"_s, {t});
        compareWithLibmdb(path, {t});

        QString error;
        const quint32 definition = readWithLibmdb(path, &error).value(0).definitionPage;
        const QByteArray page = fileBytes(path).mid(qsizetype(definition) * 4096, 8);
        QCOMPARE(page.left(2), QByteArray("\x02\x01"));
        QVERIFY2(page.mid(4) != QByteArray(4, '\0'), "the definition should continue on another page");

        const QByteArray schema = run(u"mdb-schema"_s, {path});
        QVERIFY2(schema.contains("CREATE TABLE [Large]"), schema.constData());
        for (const jet4::Column &c : t.columns)
            QVERIFY2(schema.contains('[' + c.name.toUtf8() + ']'), qPrintable(c.name));
        QCOMPARE(run(u"mdb-export"_s, {path, t.name}).count('\n'), 51);
    }

    void numberKinds_data()
    {
        QTest::addColumn<double>("real");
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<QString>("amountRead"); // libmdb's text: four decimals
        constexpr double largest = std::numeric_limits<double>::max();
        QTest::newRow("zeros") << 0.0 << QVariant(u"0"_s) << u"0.0000"_s;
        QTest::newRow("negative zero, whole units") << -0.0 << QVariant(0) << u"0.0000"_s;
        QTest::newRow("tenth") << 0.1 << QVariant(u"0.1"_s) << u"0.1000"_s;
        QTest::newRow("four decimals") << -2.5 << QVariant(u"-12.3456"_s) << u"-12.3456"_s;
        QTest::newRow("one ten-thousandth") << 1.0 / 3 << QVariant(u"-0.0001"_s) << u"-0.0001"_s;
        QTest::newRow("plus sign, point first") << 1e-300 << QVariant(u"+.5"_s) << u"0.5000"_s;
        QTest::newRow("largest") << largest << QVariant(u"922337203685477.5807"_s) << u"922337203685477.5807"_s;
        QTest::newRow("lowest") << -largest << QVariant(u"-922337203685477.5808"_s) << u"-922337203685477.5808"_s;
        QTest::newRow("denormal, whole units")
            << std::numeric_limits<double>::denorm_min() << QVariant(-100) << u"-100.0000"_s;
        QTest::newRow("infinity, double rounded")
            << std::numeric_limits<double>::infinity() << QVariant(1234.56789) << u"1234.5679"_s;
        QTest::newRow("not a number, large whole units")
            << std::numeric_limits<double>::quiet_NaN() << QVariant(qlonglong(922337203685477))
            << u"922337203685477.0000"_s;
    }

    void numberKinds()
    {
        QFETCH(double, real);
        QFETCH(QVariant, amount);
        QFETCH(QString, amountRead);
        // Between other fixed columns, so that a wrong length or offset shows.
        jet4::Table t{u"Numbers"_s,
                      {column(u"Id"_s, ColumnType::Long), column(u"Real"_s, ColumnType::Double),
                       column(u"Amount"_s, ColumnType::Currency), column(u"Done"_s, ColumnType::Boolean),
                       column(u"When"_s, ColumnType::DateTime), text(u"Note"_s, 10)},
                      {}};
        const QDateTime when(QDate(2000, 1, 1), QTime(12, 0));
        t.rows = {{7, real, amount, true, when, u"après"_s},
                  {8, QVariant(), QVariant(), false, QVariant(), QVariant()}};
        const QString path = write(u"numbers.mdb"_s, {t});
        QString error;
        const QList<LibmdbTable> read = readWithLibmdb(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0].rows.size(), 2);
        const QList<QVariant> &row = read[0].rows[0];
        QCOMPARE(row.size(), 6);
        QCOMPARE(row[0], QVariant(7));
        QCOMPARE(row[1].typeId(), QMetaType::Double);
        // Bit for bit: a negative zero or a NaN compares equal to nothing else.
        QCOMPARE(std::bit_cast<quint64>(row[1].toDouble()), std::bit_cast<quint64>(real));
        QCOMPARE(row[2], QVariant(amountRead));
        QCOMPARE(row[3], QVariant(true));
        QCOMPARE(row[4], QVariant(36526.5));
        QCOMPARE(row[5], QVariant(u"après"_s));
        const QList<QVariant> nulls{8, QVariant(), QVariant(), false, QVariant(), QVariant()};
        QCOMPARE(read[0].rows[1], nulls);

        const QByteArray schema = run(u"mdb-schema"_s, {path});
        QVERIFY2(schema.contains("\t[Real]\t\t\tDouble, \n\t[Amount]\t\t\tCurrency, \n"), schema.constData());
    }

    void badInput_data()
    {
        QTest::addColumn<QList<jet4::Table>>("tables");
        QTest::addColumn<QString>("message");
        const auto one = [](const QList<jet4::Column> &columns, const QList<jet4::Row> &rows) {
            return QList<jet4::Table>{{u"T"_s, columns, rows}};
        };
        QTest::newRow("text longer than its column") << one({text(u"A"_s, 5)}, {{u"abcdef"_s}}) << u"longer than 5"_s;
        QTest::newRow("column over 255") << one({text(u"A"_s, 300)}, {}) << u"text length 300"_s;
        QTest::newRow("column of 0") << one({text(u"A"_s, 0)}, {}) << u"text length 0"_s;
        QTest::newRow("value count") << one({text(u"A"_s), text(u"B"_s)}, {{u"a"_s}}) << u"1 values for 2 columns"_s;
        QTest::newRow("not a number") << one({column(u"N"_s, ColumnType::Long)}, {{u"abc"_s}}) << u"not a long integer"_s;
        const jet4::Column real = column(u"R"_s, ColumnType::Double);
        const jet4::Column amount = column(u"M"_s, ColumnType::Currency);
        QTest::newRow("double not a number") << one({real}, {{u"abc"_s}}) << u"R: abc is not a number"_s;
        QTest::newRow("currency of five decimals") << one({amount}, {{u"1.23456"_s}}) << u"not a currency amount"_s;
        QTest::newRow("currency over the largest")
            << one({amount}, {{u"922337203685477.5808"_s}}) << u"not a currency amount"_s;
        QTest::newRow("currency under the lowest")
            << one({amount}, {{u"-922337203685477.5809"_s}}) << u"not a currency amount"_s;
        QTest::newRow("currency whole units over the largest")
            << one({amount}, {{qlonglong(922337203685478)}}) << u"not a currency amount"_s;
        QTest::newRow("currency double over the largest") << one({amount}, {{1e15}}) << u"not a currency amount"_s;
        QTest::newRow("currency not a number")
            << one({amount}, {{std::numeric_limits<double>::quiet_NaN()}}) << u"not a currency amount"_s;
        QTest::newRow("currency text not a number") << one({amount}, {{u"12,5"_s}}) << u"not a currency amount"_s;
        QTest::newRow("currency without a digit") << one({amount}, {{u"-."_s}}) << u"not a currency amount"_s;
        QTest::newRow("currency yes/no") << one({amount}, {{true}}) << u"not a currency amount"_s;
        QTest::newRow("same column twice") << one({text(u"A"_s), text(u"a"_s)}, {}) << u"used twice"_s;
        QTest::newRow("no column") << one({}, {}) << u"0 columns"_s;
        QTest::newRow("same table twice")
            << QList<jet4::Table>{{u"T"_s, {text(u"A"_s)}, {}}, {u"t"_s, {text(u"A"_s)}, {}}} << u"used twice"_s;
        QTest::newRow("empty table name") << QList<jet4::Table>{{QString(), {text(u"A"_s)}, {}}} << u"empty name"_s;
        jet4::Row wide;
        QList<jet4::Column> columns;
        for (int i = 0; i < 10; ++i) {
            columns.append(text(u"C%1"_s.arg(i)));
            wide.append(QString(255, QChar(u'中')));
        }
        QTest::newRow("row over a page") << one(columns, {wide}) << u"do not fit in a page"_s;
    }

    void badInput()
    {
        QFETCH(QList<jet4::Table>, tables);
        QFETCH(QString, message);
        const QString path = m_dir.filePath(u"bad.mdb"_s);
        {
            QFile existing(path);
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("keep");
        }
        QString error;
        QVERIFY(!jet4::writeDatabase(path, tables, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QCOMPARE(fileBytes(path), QByteArray("keep")); // a failed write leaves the old file alone
    }
};

QTEST_GUILESS_MAIN(TestJet4Writer)
#include "tst_jet4writer.moc"
