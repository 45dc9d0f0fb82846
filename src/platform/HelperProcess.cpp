// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/HelperProcess.h"

#include <QMetaObject>
#include <QProcessEnvironment>

#include <fcntl.h>

namespace kelvane::platform {

namespace {

// A killed child ends at once; this much is for a machine under heavy load.
constexpr int kReapMs = 5000;
// The longest single wait, so that the stop flag is looked at often enough.
constexpr qint64 kSliceMs = 1000;

} // namespace

HelperProcess::HelperProcess(const QString &program, const QStringList &arguments, QObject *parent) : QObject(parent)
{
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    // Nothing of our environment reaches the child (the libraries it runs
    // read their settings there), and its chatter goes nowhere.
    m_process.setProcessEnvironment(QProcessEnvironment());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        stopWith(Failure::TimedOut);
        Q_EMIT finished();
    });
}

HelperProcess::~HelperProcess()
{
    stopWith(Failure::Stopped);
}

void HelperProcess::launch(QIODevice::OpenMode mode)
{
    m_failure = Failure::None;
    // Our descriptors are close-on-exec, so that no other child inherits
    // them; this one gets those it is handed, in the child between fork and
    // exec (where only such plain system calls are safe).
    m_process.setChildProcessModifier([fds = m_passed] {
        for (int fd : fds)
            ::fcntl(fd, F_SETFD, 0);
    });
    m_process.start(mode);
}

bool HelperProcess::start(int timeoutMs, QIODevice::OpenMode mode)
{
    m_deadline.setRemainingTime(timeoutMs);
    launch(mode);
    while (m_process.state() == QProcess::Starting) {
        if (!waitFor(&QProcess::waitForStarted))
            return false;
    }
    if (m_process.error() == QProcess::FailedToStart) {
        m_failure = Failure::NotStarted;
        return false;
    }
    return true;
}

bool HelperProcess::write(QByteArrayView bytes)
{
    if (m_failure != Failure::None || !isRunning())
        return false;
    if (m_process.write(bytes.data(), bytes.size()) != bytes.size())
        return false;
    while (m_process.bytesToWrite() > 0) {
        if (!isRunning() || !waitFor(&QProcess::waitForBytesWritten))
            return false;
    }
    return true;
}

bool HelperProcess::readLine(QByteArray *line, qsizetype maxLength)
{
    while (!m_process.canReadLine()) {
        if (m_process.bytesAvailable() > maxLength || !isRunning() || !waitFor(&QProcess::waitForReadyRead))
            return false;
    }
    // Left unread when too long: what comes after is the caller's to judge.
    const qsizetype end = m_process.peek(maxLength + 1).indexOf('\n');
    if (end < 0)
        return false;
    *line = m_process.read(end + 1);
    line->chop(1);
    return true;
}

bool HelperProcess::read(char *data, qint64 size)
{
    qint64 received = 0;
    while (received < size) {
        if (m_process.bytesAvailable() == 0 && (!isRunning() || !waitFor(&QProcess::waitForReadyRead)))
            return false;
        const qint64 got = m_process.read(data + received, size - received);
        if (got < 0)
            return false;
        received += got;
    }
    return true;
}

bool HelperProcess::waitForExit()
{
    while (isRunning()) {
        if (!waitFor(&QProcess::waitForFinished))
            return false;
    }
    return m_failure == Failure::None;
}

void HelperProcess::run(const QByteArray &input, int timeoutMs)
{
    connect(&m_process, &QProcess::finished, this, [this] {
        m_timer.stop();
        Q_EMIT finished();
    });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // a crash ends in finished() too
        m_failure = Failure::NotStarted;
        m_timer.stop();
        // This may come from inside start(): the caller hears of it once
        // run() has returned.
        QMetaObject::invokeMethod(this, &HelperProcess::finished, Qt::QueuedConnection);
    });
    m_deadline.setRemainingTime(timeoutMs);
    m_timer.start(timeoutMs);
    launch(QIODevice::ReadWrite);
    if (m_failure == Failure::NotStarted)
        return;
    m_process.write(input);
    m_process.closeWriteChannel();
}

HelperProcess::Failure HelperProcess::failure() const
{
    if (m_failure != Failure::None || isRunning())
        return m_failure;
    if (m_process.exitStatus() == QProcess::CrashExit)
        return Failure::Crashed;
    return m_process.exitCode() != 0 ? Failure::ExitedWithError : Failure::None;
}

void HelperProcess::stopWith(Failure failure)
{
    m_timer.stop();
    // How it ended is ours to say from now on, not the process's signals.
    m_process.disconnect(this);
    if (!isRunning())
        return;
    m_failure = failure;
    m_process.kill(); // SIGKILL
    m_process.waitForFinished(kReapMs);
}

bool HelperProcess::waitFor(bool (QProcess::*wait)(int))
{
    if (m_failure != Failure::None)
        return false;
    if (m_stop && m_stop->load()) {
        stopWith(Failure::Stopped);
        return false;
    }
    if (m_deadline.hasExpired()) {
        stopWith(Failure::TimedOut);
        return false;
    }
    const QDeadlineTimer slice(qMin(m_deadline.remainingTime(), kSliceMs));
    // A wait on a channel the child has closed returns at once while the
    // child runs on: its end is what can still come.
    if (!(m_process.*wait)(int(slice.remainingTime())) && isRunning() && !slice.hasExpired())
        m_process.waitForFinished(int(slice.remainingTime()));
    return true;
}

} // namespace kelvane::platform
