#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace kelvane {

// The desktop service that opens a file with the application associated with
// its type. open() returns at once; onFailure runs (on the calling thread,
// possibly later) when the desktop reports that the file could not be opened.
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
// xdg-open with the path as its only argument, started without a shell.
// Failure: the file does not exist, xdg-open cannot be started, or it exits
// with a non-zero code. The process is attached (so its exit code can be
// read) and owned by the launcher until it ends.
class XdgLauncher : public QObject, public DesktopLauncher {
    Q_OBJECT
public:
    explicit XdgLauncher(QObject *parent = nullptr);
    ~XdgLauncher() override;
    void open(const QString &path, std::function<void()> onFailure) override;

    // Processes started and not yet finished.
    int running() const;
};
#endif

// The launcher of this platform.
std::unique_ptr<DesktopLauncher> makePlatformLauncher();

} // namespace kelvane
