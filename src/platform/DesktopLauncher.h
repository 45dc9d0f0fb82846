// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#ifndef Q_OS_WIN
#include <QObject>
#endif

namespace kelvane {

// The desktop service that opens a file with the application associated with
// its type. open() returns at once without waiting for the viewer; onFailure
// runs on the calling thread, either before open() returns (the file cannot
// be handed over) or later, when the desktop reports within its first seconds
// that it found nothing to open the file with.
class DesktopLauncher {
public:
    virtual ~DesktopLauncher() = default;
    virtual void open(const QString &path, std::function<void()> onFailure) = 0;
};

#ifdef Q_OS_WIN
// ShellExecuteW with the default verb, no parameters, no working directory
// and SW_SHOW; a result of 32 or less is a failure.
class ShellLauncher : public DesktopLauncher {
public:
    void open(const QString &path, std::function<void()> onFailure) override;
};
#else
// xdg-open with the path as its only argument, started without a shell in a
// session of its own, so that it outlives us. Failure: the path is not a
// regular file, xdg-open cannot be started, or it ends badly (a non-zero
// exit, a signal) within watchTime: that is xdg-open's own answer (no
// method available, file not found). On some desktops xdg-open waits for
// the viewer and exits with its code, minutes later: an end after watchTime
// is the viewer's and is not reported. The opener is reaped whenever it
// ends, while the launcher lives.
class XdgLauncher : public QObject, public DesktopLauncher {
public:
    static constexpr std::chrono::milliseconds kWatchTime{5000};

    explicit XdgLauncher(std::chrono::milliseconds watchTime = kWatchTime, QObject *parent = nullptr);
    ~XdgLauncher() override;
    void open(const QString &path, std::function<void()> onFailure) override;

    // Openers started and not yet reaped.
    int running() const;

private:
    std::chrono::milliseconds m_watchTime;
};
#endif

// The launcher of this platform.
std::unique_ptr<DesktopLauncher> makePlatformLauncher();

} // namespace kelvane
