// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>

namespace kelvane::platform {

// A helper program that reads hostile files (the database reader, the PDF
// text extractor, the page drawer), run under one deadline that covers its
// start, its input, its output and its exit. It gets an empty environment,
// the descriptors it is handed and no others of ours (they are all
// close-on-exec), and its standard error goes nowhere. At the deadline it is
// killed outright, since a helper lost in a damaged file may not heed a
// polite request, and reaped, so that it does not linger as a zombie.
//
// Blocking use, from any thread: start(), then write(), readLine(), read()
// and waitForExit(), each of which returns false once the child has ended
// or has been killed; failure() then says which. Asynchronous use, from a
// thread with an event loop: run() returns at once and finished() follows.
// Destroying the object kills and reaps a child still running.
class HelperProcess : public QObject {
    Q_OBJECT
public:
    // How the child ended, when not as it should; what its output means is
    // the caller's to judge.
    enum class Failure {
        None,            // still running, or ended with status 0
        NotStarted,      // the program could not be started (errorString())
        TimedOut,        // killed at the deadline
        Stopped,         // killed because the caller's stop flag was raised
        Crashed,         // ended by a signal
        ExitedWithError, // ended with a status other than 0 (exitCode())
    };
    Q_ENUM(Failure)

    explicit HelperProcess(const QString &program, const QStringList &arguments = {}, QObject *parent = nullptr);
    ~HelperProcess() override;

    // Descriptors of ours the child gets, under the same numbers; set
    // before starting it.
    void passDescriptors(const QList<int> &fds) { m_passed = fds; }
    // Raising *stop ends a blocking wait within a second, the child killed.
    void setStopFlag(const std::atomic_bool *stop) { m_stop = stop; }

    // Starts the child and its deadline, and waits until it runs.
    bool start(int timeoutMs, QIODevice::OpenMode mode = QIODevice::ReadWrite);
    // A new deadline from now, for a child that serves one request after
    // another.
    void restartDeadline(int timeoutMs) { m_deadline.setRemainingTime(timeoutMs); }
    bool write(QByteArrayView bytes);
    // One line of at most maxLength bytes, without its newline; false too
    // when more than that comes without one (the child still running).
    bool readLine(QByteArray *line, qsizetype maxLength);
    // Exactly size bytes.
    bool read(char *data, qint64 size);
    bool waitForExit();
    // Output received and not read yet.
    qint64 bytesAvailable() const { return m_process.bytesAvailable(); }

    // Starts the child, hands it input and closes its input; finished()
    // comes when it has ended, however, or when it was killed at the
    // deadline (a timer: the thread must run its event loop). Once per
    // object: a new child is a new HelperProcess, as the old one's signals
    // stay connected.
    void run(const QByteArray &input, int timeoutMs);
    QByteArray readAll() { return m_process.readAllStandardOutput(); }

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    Failure failure() const;
    int exitCode() const { return m_process.exitCode(); }
    QString errorString() const { return m_process.errorString(); }

Q_SIGNALS:
    // After run(): the child is gone; failure() says how it ended.
    void finished();

private:
    void launch(QIODevice::OpenMode mode);
    // Kills and reaps the child, failure() answering failure from now on.
    void stopWith(Failure failure);
    // Waits for the child for a moment; false, the child stopped, once the
    // deadline has passed or the stop flag is raised.
    bool waitFor(bool (QProcess::*wait)(int));

    QProcess m_process;
    QList<int> m_passed;
    const std::atomic_bool *m_stop = nullptr;
    QDeadlineTimer m_deadline;
    QTimer m_timer; // the deadline of run()
    Failure m_failure = Failure::None;
};

} // namespace kelvane::platform
