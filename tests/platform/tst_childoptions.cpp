// SPDX-License-Identifier: GPL-3.0-or-later
// The helpers' command lines: named options, whole numbers within their
// range, each option once, one free argument where one is taken; anything
// else refused with its reason.
#include "platform/child/ChildOptions.h"

#include <QtTest>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// What the parser below read.
struct Values {
    // The starting values show a field was never written, so an empty command line reads as "-1 0
    // -1 [] []".
    std::int64_t memory = -1;
    unsigned seconds = 0;
    int fd = -1;
    std::string probe;
    std::string file;

    // Fields in order: memory, seconds, descriptor, probe in brackets, file in brackets.
    QString text() const
    {
        return u"%1 %2 %3 [%4] [%5]"_s.arg(memory).arg(seconds).arg(fd).arg(QString::fromStdString(probe),
                                                                            QString::fromStdString(file));
    }
};

} // namespace

class TestChildOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandLines_data();
    void commandLines();
    void noFreeArgumentUnlessDeclared();
};

void TestChildOptions::commandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("values"); // what was read (Values::text()); empty: refused
    QTest::addColumn<QString>("error");  // a part of the reason

    const QString none = u"-1 0 -1 [] []"_s;
    QTest::newRow("nothing") << QStringList{} << none << QString();
    QTest::newRow("every option") << QStringList{u"--memory=1048576"_s, u"--seconds=30"_s, u"--fd=7"_s,
                                                 u"--probe=/tmp/x"_s, u"base.mdb"_s}
                                  << u"1048576 30 7 [/tmp/x] [base.mdb]"_s << QString();
    // Both ends of a range are accepted: INT64_MAX for memory and the minimum of 1 for seconds.
    QTest::newRow("bounds included") << QStringList{u"--memory=9223372036854775807"_s, u"--seconds=1"_s}
                                     << u"9223372036854775807 1 -1 [] []"_s << QString();
    // The free argument can come before the options.
    QTest::newRow("free argument first") << QStringList{u"base.mdb"_s, u"--seconds=3600"_s}
                                         << u"-1 3600 -1 [] [base.mdb]"_s << QString();
    // Only the first '=' splits the name from the value, so the text option keeps "a=b" whole.
    QTest::newRow("value holding '='") << QStringList{u"--probe=a=b"_s} << u"-1 0 -1 [a=b] []"_s << QString();

    const QString notWhole = u"n'est pas un nombre entier"_s;
    const QString outOfRange = u"hors des limites"_s;
    QTest::newRow("missing value") << QStringList{u"--seconds="_s} << QString() << u"« --seconds » sans valeur"_s;
    // "--seconds" with no '=' is reported as lacking a value, and the following "5" is not taken
    // as it.
    QTest::newRow("missing '='") << QStringList{u"--seconds"_s, u"5"_s} << QString() << u"sans valeur"_s;
    QTest::newRow("text without value") << QStringList{u"--probe="_s} << QString() << u"sans valeur"_s;
    QTest::newRow("trailing garbage") << QStringList{u"--seconds=5x"_s} << QString() << notWhole;
    QTest::newRow("trailing blank") << QStringList{u"--seconds=5 "_s} << QString() << notWhole;
    QTest::newRow("leading blank") << QStringList{u"--seconds= 5"_s} << QString() << notWhole;
    // Only plain decimal digits pass. A leading '-' is still read as a number, since the negative
    // rows below fail on range, not on form.
    QTest::newRow("plus sign") << QStringList{u"--seconds=+5"_s} << QString() << notWhole;
    QTest::newRow("hexadecimal") << QStringList{u"--fd=0x10"_s} << QString() << notWhole;
    QTest::newRow("decimal point") << QStringList{u"--seconds=5.0"_s} << QString() << notWhole;
    QTest::newRow("not a number") << QStringList{u"--memory=beaucoup"_s} << QString() << notWhole;
    // Because the value starts after the first '=', "3=4" is the value, and it is not whole.
    QTest::newRow("second '='") << QStringList{u"--fd=3=4"_s} << QString() << notWhole;
    // INT64_MAX + 1 is reported as out of range, not as malformed.
    QTest::newRow("overflow") << QStringList{u"--memory=9223372036854775808"_s} << QString() << outOfRange;
    QTest::newRow("far overflow") << QStringList{u"--memory=99999999999999999999999"_s} << QString() << outOfRange;
    QTest::newRow("over the maximum") << QStringList{u"--seconds=3601"_s} << QString() << u"(1 à 3600)"_s;
    QTest::newRow("zero where not allowed") << QStringList{u"--seconds=0"_s} << QString() << outOfRange;
    QTest::newRow("negative where not allowed") << QStringList{u"--seconds=-1"_s} << QString() << outOfRange;
    QTest::newRow("negative memory") << QStringList{u"--memory=-1048576"_s} << QString() << outOfRange;
    // The descriptor's range starts at 3, so the standard streams 0 to 2 are refused.
    QTest::newRow("standard stream as descriptor") << QStringList{u"--fd=2"_s} << QString() << outOfRange;
    // unsigned seconds would take 2^32 + 5 as 5 if cut before the range check
    QTest::newRow("wraps the unsigned") << QStringList{u"--seconds=4294967301"_s} << QString() << outOfRange;
    // 2^31 does not fit an int, so it must be refused before it is stored.
    QTest::newRow("int descriptor overflow") << QStringList{u"--fd=2147483648"_s} << QString() << outOfRange;
    QTest::newRow("unknown option") << QStringList{u"--bogus=1"_s} << QString() << u"option inconnue : « --bogus=1 »"_s;
    // It shares the text "--seconds" but does not start with "--seconds=", so it is unknown.
    QTest::newRow("longer name sharing a prefix")
        << QStringList{u"--seconds-max=5"_s} << QString() << u"option inconnue"_s;
    QTest::newRow("single dash") << QStringList{u"-s"_s} << QString() << u"option inconnue"_s;
    QTest::newRow("repeated option") << QStringList{u"--seconds=5"_s, u"--seconds=5"_s} << QString()
                                     << u"« --seconds » donnée deux fois"_s;
    QTest::newRow("second free argument")
        << QStringList{u"a.mdb"_s, u"b.mdb"_s} << QString() << u"argument inattendu : « b.mdb »"_s;
    // An empty argument has its own reason and is not taken as the free argument.
    QTest::newRow("empty argument") << QStringList{QString()} << QString() << u"argument vide"_s;
    // The newline shows as '?' in the reason; commandLines also checks that no reason spans two
    // lines.
    QTest::newRow("control characters not echoed")
        << QStringList{u"--bogus=\n"_s} << QString() << u"option inconnue : « --bogus=? »"_s;
}

void TestChildOptions::commandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, values);
    QFETCH(QString, error);

    Values read;
    kelvane::platform::ChildOptions parser;
    // The integer type follows the target field: signed 64-bit, unsigned and int, each with its
    // own inclusive bounds.
    parser.addInteger("--memory=", &read.memory, std::int64_t(1), INT64_MAX);
    parser.addInteger("--seconds=", &read.seconds, 1u, 3600u);
    parser.addInteger("--fd=", &read.fd, 3, INT_MAX);
    parser.addText("--probe=", &read.probe);
    parser.addFree(&read.file);

    // storage owns the UTF-8 bytes and argv points into it, so storage must outlive the parse and
    // never grow after the pointers are taken. "helper" stands in argv[0], as in a real main.
    std::vector<QByteArray> storage{QByteArray("helper")};
    for (const QString &argument : arguments)
        storage.push_back(argument.toUtf8());
    std::vector<const char *> argv;
    for (const QByteArray &argument : storage)
        argv.push_back(argument.constData());
    // A null terminator, as in a real argv. The count passed excludes it.
    argv.push_back(nullptr);

    std::string reason;
    const bool parsed = parser.parse(int(storage.size()), argv.data(), &reason);
    const QString why = QString::fromStdString(reason);
    if (values.isEmpty()) {
        // On a wrong success, the message shows what the parser wrote.
        QVERIFY2(!parsed, qPrintable(read.text()));
        QVERIFY2(why.contains(error), qPrintable(why));
        QVERIFY2(!why.contains(u'\n'), qPrintable(why));
    } else {
        QVERIFY2(parsed, qPrintable(why));
        QCOMPARE(read.text(), values);
    }
}

// A helper that takes no file refuses any argument that is not an option.
void TestChildOptions::noFreeArgumentUnlessDeclared()
{
    // No free argument is declared.
    unsigned seconds = 0;
    kelvane::platform::ChildOptions parser;
    parser.addInteger("--seconds=", &seconds, 1u, 60u);
    const char *argv[] = {"helper", "--seconds=5", "fichier.pdf", nullptr};
    std::string reason;
    // The count is 3 because the null entry is not counted.
    QVERIFY(!parser.parse(3, argv, &reason));
    QVERIFY2(QString::fromStdString(reason).contains(u"argument inattendu : « fichier.pdf »"_s), reason.c_str());
}

QTEST_GUILESS_MAIN(TestChildOptions)
#include "tst_childoptions.moc"
