// SPDX-License-Identifier: GPL-3.0-or-later
// The helpers as built for installation refuse a command line they do not
// fully understand, among them the sandbox probe of their test builds:
// each answers its protocol's error and exits with status 2 rather than
// run on a limit it misread.
#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;

// Runs the installed helper binaries with command lines they must refuse and checks the single
// line each one answers.
class TestChildCommandLines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refused_data();
    void refused();
};

void TestChildCommandLines::refused_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("answer"); // the start of what the helper writes

    // The helper paths come from the build as compile definitions.
    const QString reader = QStringLiteral(KELVANE_MDBREADER);
    const QString text = QStringLiteral(KELVANE_PDFTEXT);
    const QString page = QStringLiteral(KELVANE_PDFPAGE);
    // Each helper has its own error prefix. The reader and the text helper add "internal", the
    // page helper does not.
    const QString readerError = u"KELVANE-MDB 3 ERR internal "_s;
    const QString textError = u"KELVANE-PDF 1 ERR internal "_s;
    const QString pageError = u"KELVANE-PAGE 2 ERR "_s;
    // A probe option that only test builds take, so installed helpers must call it unknown.
    const QString probe = u"--probe-open=/etc/hostname"_s;
    const QString unknownProbe = u"option inconnue : « --probe-open=/etc/hostname »"_s;

    // --fd=3 on its own is a valid reader option, so the refusal here comes from the probe alone.
    QTest::newRow("reader: sandbox probe") << reader << QStringList{u"--fd=3"_s, probe} << readerError + unknownProbe;
    QTest::newRow("reader: memory not whole") << reader << QStringList{u"--max-memory=12x"_s, u"base.mdb"_s}
                                              << readerError + u"option « --max-memory » : « 12x »"_s;
    QTest::newRow("reader: no time") << reader << QStringList{u"--max-seconds=0"_s, u"base.mdb"_s}
                                     << readerError + u"option « --max-seconds » : « 0 » hors des limites"_s;
    // Without '=' the option counts as having no value, and base.mdb is not taken as its value.
    QTest::newRow("reader: time without value") << reader << QStringList{u"--max-seconds"_s, u"base.mdb"_s}
                                                << readerError + u"option « --max-seconds » sans valeur"_s;
    QTest::newRow("reader: negative descriptor")
        << reader << QStringList{u"--fd=-1"_s} << readerError + u"option « --fd » : « -1 » hors des limites"_s;
    QTest::newRow("reader: descriptor twice")
        << reader << QStringList{u"--fd=3"_s, u"--fd=4"_s} << readerError + u"option « --fd » donnée deux fois"_s;
    QTest::newRow("reader: two files") << reader << QStringList{u"a.mdb"_s, u"b.mdb"_s}
                                       << readerError + u"argument inattendu : « b.mdb »"_s;
    // Neither a file nor a descriptor gives the usage message, and so does giving both (next row).
    // The reader needs exactly one of the two.
    QTest::newRow("reader: no file") << reader << QStringList{u"--max-seconds=5"_s} << readerError + u"usage : "_s;
    QTest::newRow("reader: file and descriptor")
        << reader << QStringList{u"a.mdb"_s, u"--fd=3"_s} << readerError + u"usage : "_s;

    QTest::newRow("text: sandbox probe") << text << QStringList{probe} << textError + unknownProbe;
    QTest::newRow("text: negative pages") << text << QStringList{u"--max-pages=-5"_s}
                                          << textError + u"option « --max-pages » : « -5 » hors des limites"_s;
    // 2^32 is refused. Only the option's name is checked, so the wording of the rest of the reason
    // is free.
    QTest::newRow("text: file size beyond poppler's")
        << text << QStringList{u"--max-file-bytes=4294967296"_s} << textError + u"option « --max-file-bytes »"_s;
    // The text helper takes no file name on its command line, so any free argument is unexpected.
    QTest::newRow("text: a file named") << text << QStringList{u"document.pdf"_s}
                                        << textError + u"argument inattendu : « document.pdf »"_s;

    QTest::newRow("page: time not a number")
        << page << QStringList{u"--max-seconds=abc"_s} << pageError + u"option « --max-seconds » : « abc »"_s;
    QTest::newRow("page: memory without value")
        << page << QStringList{u"--max-memory="_s} << pageError + u"option « --max-memory » sans valeur"_s;
    // The page helper spells its probe differently, and it is unknown in this build too.
    QTest::newRow("page: sandbox probe") << page << QStringList{u"--probe=open:/etc/hostname"_s}
                                         << pageError + u"option inconnue : « --probe=open:/etc/hostname »"_s;
    QTest::newRow("page: unknown option")
        << page << QStringList{u"--bogus"_s} << pageError + u"option inconnue : « --bogus »"_s;
}

void TestChildCommandLines::refused()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, answer);

    QProcess helper;
    helper.start(program, arguments);
    helper.closeWriteChannel();
    QVERIFY(helper.waitForFinished(30000));
    const QString out = QString::fromUtf8(helper.readAllStandardOutput());
    // A prefix match, since the rest of the line, such as usage text, is not fixed by these rows.
    QVERIFY2(out.startsWith(answer), qPrintable(out));
    QCOMPARE(out.count(u'\n'), 1); // one line, and nothing done after it
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    // A normal exit with status 2, not a crash or a signal, shows that the helper refused the line
    // on purpose.
    QCOMPARE(helper.exitCode(), 2);
}

QTEST_GUILESS_MAIN(TestChildCommandLines)
#include "tst_childcommandlines.moc"
