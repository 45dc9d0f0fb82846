#include "DesktopLauncher.h"

#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>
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

XdgLauncher::XdgLauncher(QObject *parent) : QObject(parent) {}

XdgLauncher::~XdgLauncher()
{
    // A viewer still open must not report to a launcher that is gone.
    for (QProcess *process : findChildren<QProcess *>(Qt::FindDirectChildrenOnly))
        process->disconnect(this);
}

int XdgLauncher::running() const
{
    return int(findChildren<QProcess *>(Qt::FindDirectChildrenOnly).size());
}

void XdgLauncher::open(const QString &path, std::function<void()> onFailure)
{
    // xdg-open would report a missing file too, but only after starting a
    // shell script; its exit code for that case also varies by desktop.
    if (!QFileInfo::exists(path)) {
        if (onFailure)
            onFailure();
        return;
    }
    auto *process = new QProcess(this); // owned by the launcher until it ends
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    auto fail = std::make_shared<std::function<void()>>(std::move(onFailure));
    connect(process, &QProcess::finished, this, [process, fail](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if ((status != QProcess::NormalExit || code != 0) && *fail)
            (*fail)();
    });
    connect(process, &QProcess::errorOccurred, this, [process, fail](QProcess::ProcessError error) {
        // Only a failed start ends the process without finished().
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        if (*fail)
            (*fail)();
    });
    process->start(u"xdg-open"_s, {path});
}

std::unique_ptr<DesktopLauncher> makePlatformLauncher()
{
    return std::make_unique<XdgLauncher>();
}

#endif

} // namespace kelvane
