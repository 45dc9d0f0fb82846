// SPDX-License-Identifier: GPL-3.0-or-later
// The runner of the helper processes: how a child ended, told apart; one
// deadline over a whole run, kept by killing; no child left behind.
#include "platform/HelperProcess.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <signal.h>
#include <sys/types.h>

using namespace Qt::StringLiterals;
using kelvane::platform::HelperProcess;
using Failure = HelperProcess::Failure;

namespace {

const QString StandIn = QStringLiteral(KELVANE_HELPER_STANDIN);
// Well under any default limit, and well over what a run that ends at its
// one-second deadline takes on a loaded machine.
constexpr qint64 kBoundMs = 8000;

// A zombie still answers kill(pid, 0): only a reaped process is gone.
bool gone(pid_t pid)
{
    errno = 0;
    return ::kill(pid, 0) == -1 && errno == ESRCH;
}

pid_t pidFrom(const QByteArray &line)
{
    bool ok = false;
    const long pid = line.trimmed().toLong(&ok);
    return ok && pid > 0 ? pid_t(pid) : 0;
}

} // namespace

class TestHelperProcess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failureKinds_data();
    void failureKinds();
    void failureKindsWhenRunAsynchronously_data();
    void failureKindsWhenRunAsynchronously();
    void oneDeadlineForTheWholeRun_data();
    void oneDeadlineForTheWholeRun();
    void restartedDeadline();
    void stopFlagEndsTheWait();
    void destroyingKillsTheChild();
    void onlyTheDescriptorsHandedOver();
    void answersWithinTheDeadline();
};

namespace {

void failureTable()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("behaviour"); // see HelperStandIn.cpp
    QTest::addColumn<Failure>("expected");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("ends with status 0") << StandIn << u"exit=0"_s << Failure::None << 0;
    QTest::newRow("ends with status 3") << StandIn << u"exit=3"_s << Failure::ExitedWithError << 3;
    QTest::newRow("segmentation fault") << StandIn << u"segv"_s << Failure::Crashed << -1;
    QTest::newRow("abort") << StandIn << u"abort"_s << Failure::Crashed << -1;
    QTest::newRow("never ends, deaf to SIGTERM") << StandIn << u"stall"_s << Failure::TimedOut << -1;
    QTest::newRow("closes its output, never ends") << StandIn << u"closed"_s << Failure::TimedOut << -1;
    QTest::newRow("missing program") << StandIn + u"-missing"_s << u"exit=0"_s << Failure::NotStarted << -1;
}

} // namespace

void TestHelperProcess::failureKinds_data()
{
    failureTable();
}

// Blocking use: the child's process id, then its end.
void TestHelperProcess::failureKinds()
{
    QFETCH(QString, program);
    QFETCH(QString, behaviour);
    QFETCH(Failure, expected);
    QFETCH(int, exitCode);

    QElapsedTimer elapsed;
    elapsed.start();
    HelperProcess child(program, {behaviour});
    QCOMPARE(child.start(1000), expected != Failure::NotStarted);
    QByteArray line;
    const bool answered = child.readLine(&line, 32);
    QCOMPARE(child.waitForExit(), expected != Failure::NotStarted && expected != Failure::TimedOut);
    QCOMPARE(child.failure(), expected);
    QVERIFY2(elapsed.elapsed() < kBoundMs, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY(!child.isRunning());
    if (expected == Failure::NotStarted) {
        QVERIFY(!answered);
        QVERIFY(!child.errorString().isEmpty());
        return;
    }
    if (exitCode >= 0)
        QCOMPARE(child.exitCode(), exitCode);
    const pid_t pid = pidFrom(line);
    QVERIFY2(pid > 0, line.constData());
    QVERIFY(gone(pid));
}

void TestHelperProcess::failureKindsWhenRunAsynchronously_data()
{
    failureTable();
}

// Asynchronous use: one finished() however the child ends, and a timer that
// kills it at the deadline.
void TestHelperProcess::failureKindsWhenRunAsynchronously()
{
    QFETCH(QString, program);
    QFETCH(QString, behaviour);
    QFETCH(Failure, expected);
    QFETCH(int, exitCode);

    QElapsedTimer elapsed;
    elapsed.start();
    HelperProcess child(program, {behaviour});
    QSignalSpy finished(&child, &HelperProcess::finished);
    child.run("input\n", 1000);
    QVERIFY(finished.wait(int(kBoundMs)));
    QVERIFY2(elapsed.elapsed() < kBoundMs, qPrintable(QString::number(elapsed.elapsed())));
    QCoreApplication::processEvents();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(child.failure(), expected);
    QVERIFY(!child.isRunning());
    if (expected == Failure::NotStarted) {
        QVERIFY(!child.errorString().isEmpty());
        return;
    }
    if (exitCode >= 0)
        QCOMPARE(child.exitCode(), exitCode);
    const pid_t pid = pidFrom(child.readAll().split('\n').value(0));
    QVERIFY(pid > 0);
    QVERIFY(gone(pid));
}

void TestHelperProcess::oneDeadlineForTheWholeRun_data()
{
    QTest::addColumn<QString>("behaviour");
    // Each read gets something in time: only a deadline over all of them ends it.
    QTest::newRow("output trickles") << u"trickle"_s;
    // The write blocks once the pipe is full.
    QTest::newRow("input never read") << u"unread"_s;
}

void TestHelperProcess::oneDeadlineForTheWholeRun()
{
    QFETCH(QString, behaviour);
    QElapsedTimer elapsed;
    elapsed.start();
    HelperProcess child(StandIn, {behaviour});
    QVERIFY(child.start(1000));
    QByteArray line;
    QVERIFY(child.readLine(&line, 32));
    const pid_t pid = pidFrom(line);
    QVERIFY(pid > 0);
    if (behaviour == u"unread") {
        QVERIFY(!child.write(QByteArray(16 * 1024 * 1024, 'x')));
    } else {
        // Ten bytes a second: a bound on the loop itself, should the deadline be lost.
        char byte = 0;
        int bytes = 0;
        while (child.read(&byte, 1) && bytes < 600)
            ++bytes;
        QVERIFY2(bytes > 0 && bytes < 600, qPrintable(QString::number(bytes)));
    }
    QCOMPARE(child.failure(), Failure::TimedOut);
    QVERIFY2(elapsed.elapsed() < kBoundMs, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY(gone(pid));
}

// A child serving one request after another gets a new deadline for each.
void TestHelperProcess::restartedDeadline()
{
    HelperProcess child(StandIn, {u"trickle"_s});
    QVERIFY(child.start(700));
    QByteArray line;
    QVERIFY(child.readLine(&line, 32));
    char bytes[4];
    for (int request = 0; request < 3; ++request) {
        child.restartDeadline(700);
        QVERIFY(child.read(bytes, 4)); // four tenths of a second
    }
    QCOMPARE(child.failure(), Failure::None);
    QVERIFY(child.isRunning());
}

void TestHelperProcess::stopFlagEndsTheWait()
{
    std::atomic_bool stop = false;
    HelperProcess child(StandIn, {u"stall"_s});
    child.setStopFlag(&stop);
    QVERIFY(child.start(60000));
    QByteArray line;
    QVERIFY(child.readLine(&line, 32));
    const pid_t pid = pidFrom(line);
    QElapsedTimer elapsed;
    elapsed.start();
    std::thread raise([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    const bool more = child.readLine(&line, 32);
    raise.join();
    QVERIFY(!more);
    QCOMPARE(child.failure(), Failure::Stopped);
    QVERIFY2(elapsed.elapsed() < kBoundMs, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY(gone(pid));
}

void TestHelperProcess::destroyingKillsTheChild()
{
    pid_t pid = 0;
    {
        HelperProcess child(StandIn, {u"stall"_s});
        QVERIFY(child.start(60000));
        QByteArray line;
        QVERIFY(child.readLine(&line, 32));
        pid = pidFrom(line);
        QVERIFY(pid > 0 && !gone(pid));
    }
    QVERIFY(gone(pid));
}

// The child holds what it is handed and nothing else of ours; it gets no
// environment and its standard error goes nowhere.
void TestHelperProcess::onlyTheDescriptorsHandedOver()
{
    QTemporaryFile handed, kept; // opened close-on-exec, as all of ours
    QVERIFY(handed.open() && kept.open());
    HelperProcess child(StandIn, {u"describe"_s});
    child.passDescriptors({int(handed.handle())});
    QVERIFY(child.start(10000));
    QByteArray pidLine, fdsLine, stderrLine, envLine;
    QVERIFY(child.readLine(&pidLine, 32) && child.readLine(&fdsLine, 4096) && child.readLine(&stderrLine, 4096)
            && child.readLine(&envLine, 32));
    QVERIFY(child.waitForExit());
    QCOMPARE(child.failure(), Failure::None);

    const QList<QByteArray> fds = fdsLine.split(' ');
    QCOMPARE(fds.value(0), QByteArray("fds:"));
    for (const char *standard : {"0", "1", "2"})
        QVERIFY2(fds.contains(standard), fdsLine.constData());
    QVERIFY2(fds.contains(QByteArray::number(handed.handle())), fdsLine.constData());
    QVERIFY2(!fds.contains(QByteArray::number(kept.handle())), fdsLine.constData());
    QCOMPARE(stderrLine, QByteArray("stderr: /dev/null"));
    QCOMPARE(envLine, QByteArray("env: 0"));
}

// What the child answers is read as it comes; a line longer than allowed
// is refused while the child still runs.
void TestHelperProcess::answersWithinTheDeadline()
{
    HelperProcess child(StandIn, {u"echo"_s});
    QVERIFY(child.start(10000));
    QVERIFY(child.write("une ligne assez longue\n"));
    QByteArray line;
    QVERIFY(child.readLine(&line, 32));
    QVERIFY(pidFrom(line) > 0);
    QVERIFY(!child.readLine(&line, 8));
    char rest[23];
    QVERIFY(child.read(rest, sizeof rest));
    QCOMPARE(QByteArray(rest, sizeof rest), QByteArray("une ligne assez longue\n"));
    QVERIFY(child.waitForExit());
    QCOMPARE(child.failure(), Failure::None);
    QCOMPARE(child.bytesAvailable(), qint64(0));
}

QTEST_GUILESS_MAIN(TestHelperProcess)
#include "tst_helperprocess.moc"
