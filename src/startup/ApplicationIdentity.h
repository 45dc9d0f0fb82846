// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kelvane {

// Set once, right after the application object is made: the names that
// place the settings file ($XDG_CONFIG_HOME/Kelvane/Kelvane.conf), the
// version --version prints, and Qt's own texts (help, dialogs) in French.
void setApplicationIdentity(const QString &applicationName);

// The version as the home page shows it, in the four parts of the editions
// ("Version 3.0.0.0"); the build's version, whatever the parts it gives.
QString versionCaption();

} // namespace kelvane
