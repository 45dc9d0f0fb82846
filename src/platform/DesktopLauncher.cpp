// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DesktopLauncher.h"

#include <QFileInfo>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>
#else
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;
#endif

using namespace Qt::StringLiterals;

namespace kelvane {

#ifdef Q_OS_WIN

void ShellLauncher::open(const QString &path, std::function<void()> onFailure)
{
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
        nullptr, nullptr, reinterpret_cast<LPCWSTR>(path.utf16()), nullptr, nullptr, SW_SHOW));
    if (result <= 32 && onFailure)
        onFailure();
}

std::unique_ptr<DesktopLauncher> makePlatformLauncher()
{
    return std::make_unique<ShellLauncher>();
}

#else

namespace {

// One started opener until it is reaped. It is our own child (not a
// double-forked one as QProcess::startDetached makes) so that its exit code
// can be read; a session of its own keeps it from the terminal's hang-up.
class OpenerWatch : public QObject {
public:
    OpenerWatch(pid_t pid, std::chrono::milliseconds watchTime, std::function<void()> onFailure, QObject *parent)
        : QObject(parent), m_pid(pid), m_watchTime(watchTime), m_onFailure(std::move(onFailure))
    {
        m_clock.start();
        const int pidFd = int(::syscall(SYS_pidfd_open, pid, 0));
        if (pidFd >= 0) {
            m_pidFd = pidFd;
            auto *notifier = new QSocketNotifier(pidFd, QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, &OpenerWatch::reap);
        } else {
            // A kernel without pidfd (before 5.3): asked in turn.
            auto *poll = new QTimer(this);
            connect(poll, &QTimer::timeout, this, &OpenerWatch::reap);
            poll->start(100);
        }
    }

    ~OpenerWatch() override
    {
        if (m_pidFd >= 0)
            ::close(m_pidFd);
    }

    // The launcher is going: the opener's end is no longer reported to
    // anyone, but it is still reaped.
    void orphan()
    {
        m_onFailure = nullptr;
        setParent(nullptr);
    }

private:
    void reap()
    {
        int status = 0;
        pid_t ended = 0;
        do
            ended = ::waitpid(m_pid, &status, WNOHANG);
        while (ended < 0 && errno == EINTR);
        if (ended == 0)
            return;
        const bool failed = ended < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        const bool ownAnswer = std::chrono::milliseconds(m_clock.elapsed()) < m_watchTime;
        auto onFailure = std::move(m_onFailure);
        m_onFailure = nullptr;
        deleteLater();
        if (failed && ownAnswer && onFailure)
            onFailure();
    }

    pid_t m_pid;
    int m_pidFd = -1;
    std::chrono::milliseconds m_watchTime;
    std::function<void()> m_onFailure;
    QElapsedTimer m_clock;
};

// xdg-open PATH without a shell, its input from /dev/null, in a new session.
pid_t startOpener(const QString &path)
{
    const QByteArray program = QByteArrayLiteral("xdg-open");
    const QByteArray argument = QFile::encodeName(path);
    char *argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(argument.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, program.constData(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

} // namespace

XdgLauncher::XdgLauncher(std::chrono::milliseconds watchTime, QObject *parent) : QObject(parent), m_watchTime(watchTime)
{
}

XdgLauncher::~XdgLauncher()
{
    // A viewer still open must not report to callers that may be gone.
    for (OpenerWatch *watch : findChildren<OpenerWatch *>(Qt::FindDirectChildrenOnly))
        watch->orphan();
}

int XdgLauncher::running() const
{
    return int(findChildren<OpenerWatch *>(Qt::FindDirectChildrenOnly).size());
}

void XdgLauncher::open(const QString &path, std::function<void()> onFailure)
{
    // xdg-open would report a missing file too, but only after starting a
    // shell script; a folder or a device is not a document at all.
    const pid_t pid = QFileInfo(path).isFile() ? startOpener(path) : -1;
    if (pid < 0) {
        if (onFailure)
            onFailure();
        return;
    }
    new OpenerWatch(pid, m_watchTime, std::move(onFailure), this);
}

std::unique_ptr<DesktopLauncher> makePlatformLauncher()
{
    return std::make_unique<XdgLauncher>();
}

#endif

} // namespace kelvane
