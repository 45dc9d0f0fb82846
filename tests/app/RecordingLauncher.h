// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DesktopLauncher.h"

#include <QFileInfo>
#include <QStringList>

// A desktop that notes every path it is asked to open and reports failure
// for a file that does not exist, as the real desktops do; or, as a desktop
// with no PDF viewer does, for every file.
class RecordingLauncher : public kelvane::DesktopLauncher {
public:
    enum class Viewer { Installed, Missing };

    explicit RecordingLauncher(QStringList *opened, Viewer viewer = Viewer::Installed)
        : m_opened(opened), m_viewer(viewer)
    {
    }
    void open(const QString &path, std::function<void()> onFailure) override
    {
        m_opened->append(path);
        if ((m_viewer == Viewer::Missing || !QFileInfo::exists(path)) && onFailure)
            onFailure();
    }

private:
    QStringList *m_opened;
    Viewer m_viewer;
};
