#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace kelvane {

// The desktop service that opens a file with the application associated with
// its type. open() returns at once without waiting for the viewer; onFailure
// runs, before open() returns, when the file cannot be handed over.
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
// xdg-open with the path as its only argument, started detached and without
// a shell. Failure: the path is not a regular file, or xdg-open cannot be
// started. The opener then lives on its own: its exit code is not read (on
// some desktops it is the viewer's, minutes later), and it outlives us.
class XdgLauncher : public DesktopLauncher {
public:
    void open(const QString &path, std::function<void()> onFailure) override;
};
#endif

// The launcher of this platform.
std::unique_ptr<DesktopLauncher> makePlatformLauncher();

} // namespace kelvane
