// SPDX-License-Identifier: GPL-3.0-or-later
// The text extractor in its sandbox: poppler still reads PDF after PDF and
// gives their accented text, and nothing else can be opened.
#include "fulltext/PdfTextProcess.h"
#include "TestPdf.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;
using namespace kelvane::fulltext;

class TestPdfTextSandbox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void extractsFileAfterFile();
    void cannotOpenAnotherFile();
};

// One child for every file: what poppler set up before the filter (its
// data folders, the UTF-16 converter) must last beyond the first file.
void TestPdfTextSandbox::extractsFileAfterFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList texts{u"Béton armé"_s, u"Mortier façonné"_s, u"Enduit à la chaux"_s};
    PdfTextProcess extractor;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString path = dir.filePath(QString::number(i) + u".pdf"_s);
        QVERIFY(testing::writeTextPdf(path, {texts.at(i)}));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const PdfText extracted = extractor.extract(file.readAll());
        QVERIFY2(extracted.ok(), qPrintable(extracted.error));
        QCOMPARE(extracted.pages.size(), 1);
        QCOMPARE(extracted.pages.at(0).simplified(), texts.at(i));
    }
}

// The extractor's test build tries, on the same code as the installed one,
// which does not know the option.
void TestPdfTextSandbox::cannotOpenAnotherFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString other = dir.filePath(u"autre.txt"_s);
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const auto probe = [&](const QString &program) {
        QProcess extractor;
        extractor.start(program, {u"--probe-open="_s + other});
        extractor.closeWriteChannel();
        return extractor.waitForFinished(60000) ? QString::fromUtf8(extractor.readAllStandardOutput()) : QString();
    };
    const QString answer = probe(QStringLiteral(KELVANE_PDFTEXT_PROBE));
    QVERIFY2(answer.startsWith(u"KELVANE-PDF 1 ERR internal ouverture refusée"_s), qPrintable(answer));
    QVERIFY2(answer.contains(QString::fromLocal8Bit(std::strerror(EPERM))), qPrintable(answer));

    const QString refusal = probe(pdfTextExecutablePath());
    QVERIFY2(refusal.startsWith(u"KELVANE-PDF 1 ERR internal option inconnue"_s), qPrintable(refusal));
}

QTEST_MAIN(TestPdfTextSandbox)
#include "tst_pdftextsandbox.moc"
