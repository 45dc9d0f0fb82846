#include "DocumentOpener.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

namespace kelvane {

namespace {

std::unique_ptr<DesktopLauncher> &launcherSlot()
{
    static std::unique_ptr<DesktopLauncher> launcher;
    // The launcher may own processes: let it go with the application, not
    // at static destruction when the event machinery is already gone.
    static const bool registered = [] {
        qAddPostRoutine([] { launcherSlot().reset(); });
        return true;
    }();
    Q_UNUSED(registered);
    return launcher;
}

} // namespace

QString documentFolderPath(const QString &fileName)
{
    const QChar sep = QDir::separator();
    return u"."_s + sep + u"doc"_s + sep + fileName;
}

QString documentPath(const QString &link)
{
    return documentFolderPath(link + u".pdf"_s);
}

DesktopLauncher &desktopLauncher()
{
    auto &slot = launcherSlot();
    if (!slot)
        slot = makePlatformLauncher();
    return *slot;
}

void setDesktopLauncher(std::unique_ptr<DesktopLauncher> launcher)
{
    launcherSlot() = std::move(launcher);
}

void openDocumentFile(const QString &path, std::function<void()> onFailure)
{
    desktopLauncher().open(path, std::move(onFailure));
}

} // namespace kelvane
