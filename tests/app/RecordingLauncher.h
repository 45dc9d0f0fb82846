#pragma once

#include "platform/DesktopLauncher.h"

#include <QFileInfo>
#include <QStringList>

// A desktop that notes every path it is asked to open and reports failure
// for a file that does not exist, as the real desktops do.
class RecordingLauncher : public kelvane::DesktopLauncher {
public:
    explicit RecordingLauncher(QStringList *opened) : m_opened(opened) {}
    void open(const QString &path, std::function<void()> onFailure) override
    {
        m_opened->append(path);
        if (!QFileInfo::exists(path) && onFailure)
            onFailure();
    }

private:
    QStringList *m_opened;
};
