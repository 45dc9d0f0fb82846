#include "platform/DesktopLauncher.h"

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

void XdgLauncher::open(const QString &path, std::function<void()> onFailure)
{
    // xdg-open would report a missing file too, but only after starting a
    // shell script, and with an exit code that varies by desktop; a folder
    // or a device is not a document at all.
    const bool opened = QFileInfo(path).isFile() && QProcess::startDetached(u"xdg-open"_s, {path});
    if (!opened && onFailure)
        onFailure();
}

std::unique_ptr<DesktopLauncher> makePlatformLauncher()
{
    return std::make_unique<XdgLauncher>();
}

#endif

} // namespace kelvane
