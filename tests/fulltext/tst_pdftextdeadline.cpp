// SPDX-License-Identifier: GPL-3.0-or-later
// The text extractor's child on the parent's side: each file has its own
// time limit, kept by killing a child that stalls at any step (it ignores
// SIGTERM), and the next file gets a fresh child.
#include "fulltext/PdfTextProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

#include <signal.h>
#include <sys/types.h>

using namespace Qt::StringLiterals;
using namespace kelvane::fulltext;

namespace {

const QString StandIn = QStringLiteral(KELVANE_STALLING_PDFTEXT);

// A "PDF" for the stand-in (see StallingPdfText.cpp), padded to size bytes.
QByteArray request(const QString &what, const QString &pidFile, qsizetype size = 0)
{
    QByteArray bytes = (what + u' ' + pidFile + u'\n').toUtf8();
    if (bytes.size() < size)
        bytes += QByteArray(size - bytes.size(), '%');
    return bytes;
}

pid_t pidIn(const QString &pidFile)
{
    QFile file(pidFile);
    bool ok = false;
    const long pid = file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().toLong(&ok) : 0;
    return ok && pid > 0 ? pid_t(pid) : 0;
}

// A zombie still answers kill(pid, 0): only a reaped process is gone.
bool gone(pid_t pid)
{
    errno = 0;
    return ::kill(pid, 0) == -1 && errno == ESRCH;
}

ExtractionLimits oneSecond()
{
    ExtractionLimits limits;
    limits.timeoutMs = 1000;
    return limits;
}

} // namespace

class TestPdfTextDeadline : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stallingChildIsKilled_data();
    void stallingChildIsKilled();
    void eachFileHasItsOwnLimit();
};

void TestPdfTextDeadline::stallingChildIsKilled_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("size");
    QTest::newRow("never answers") << u"silent"_s << 0;
    QTest::newRow("sends its text a byte at a time") << u"trickles"_s << 0;
    // Larger than a pipe holds: the write itself must give up.
    QTest::newRow("never reads the file") << u"unread"_s << 8 * 1024 * 1024;
}

void TestPdfTextDeadline::stallingChildIsKilled()
{
    QFETCH(QString, what);
    QFETCH(int, size);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pidFile = dir.filePath(u"stalled.pid"_s);
    PdfTextProcess extractor(oneSecond(), StandIn);

    QElapsedTimer elapsed;
    elapsed.start();
    const PdfText text = extractor.extract(request(what, pidFile, size));
    // Well under the default limit of 30 s.
    QVERIFY2(elapsed.elapsed() < 8000, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(text.error, u"lecture du fichier PDF trop longue (plus de 1 s)"_s);
    QVERIFY(text.pages.isEmpty());
    QVERIFY(!text.stopped);
    const pid_t stalled = pidIn(pidFile);
    QVERIFY(stalled > 0);
    QVERIFY(gone(stalled));

    // The next file is read by a fresh child.
    const PdfText next = extractor.extract(request(u"slow=0"_s, dir.filePath(u"next.pid"_s)));
    QVERIFY2(next.ok(), qPrintable(next.error));
    QCOMPARE(next.pages, QStringList{QString::number(pidIn(dir.filePath(u"next.pid"_s)))});
    QVERIFY(next.pages.constFirst() != QString::number(stalled));
}

// One child for every file, each file with the whole limit to itself: three
// files of 0.6 s each pass under a limit of 1 s.
void TestPdfTextDeadline::eachFileHasItsOwnLimit()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PdfTextProcess extractor(oneSecond(), StandIn);
    QStringList pids;
    for (int i = 0; i < 3; ++i) {
        const PdfText text = extractor.extract(request(u"slow=600"_s, dir.filePath(u"%1.pid"_s.arg(i))));
        QVERIFY2(text.ok(), qPrintable(u"file %1: %2"_s.arg(i).arg(text.error)));
        pids << text.pages;
    }
    pids.removeDuplicates();
    QCOMPARE(pids.size(), 1);
}

QTEST_GUILESS_MAIN(TestPdfTextDeadline)
#include "tst_pdftextdeadline.moc"
