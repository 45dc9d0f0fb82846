// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/DocumentOpener.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kelvane {

namespace {

std::unique_ptr<DesktopLauncher> &launcherSlot()
{
    static std::unique_ptr<DesktopLauncher> launcher;
    // Let the launcher go with the application, not at static destruction
    // when the event machinery is already gone.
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

namespace {

std::function<void(const QString &)> &openingObserver()
{
    static std::function<void(const QString &)> observer;
    return observer;
}

} // namespace

void setDocumentOpeningObserver(std::function<void(const QString &path)> observer)
{
    openingObserver() = std::move(observer);
}

bool insideDocumentFolder(const QString &path)
{
    const QString folder = documentFolderPath(QString());
    if (!path.startsWith(folder))
        return false;
    const QString inside = path.mid(folder.size());
    if (inside.startsWith(u'/') || inside.startsWith(QDir::separator()) || QDir::isAbsolutePath(inside))
        return false;
    // Judged on the text, before any link is followed: "a/../b" stays
    // inside, "../b" and "a/../../b" do not.
    int depth = 0;
    for (const QString &part : inside.split(QRegularExpression(u"[/\\\\]"_s))) {
        if (part == u".."_s)
            --depth;
        else if (!part.isEmpty() && part != u"."_s)
            ++depth;
        if (depth < 0)
            return false;
    }
    return true;
}

void openDocumentFile(const QString &path, std::function<void()> onFailure)
{
    // A link from the database must not reach files outside the folder.
    if (!insideDocumentFolder(path)) {
        if (onFailure)
            onFailure();
        return;
    }
    if (openingObserver())
        openingObserver()(path);
    desktopLauncher().open(path, std::move(onFailure));
}

} // namespace kelvane
