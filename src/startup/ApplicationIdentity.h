#pragma once

#include <QString>

namespace kelvane {

// Set once, right after the application object is made: the names that
// place the settings file ($XDG_CONFIG_HOME/Kelvane/Kelvane.conf), the
// version --version prints, and Qt's own texts (help, dialogs) in French.
void setApplicationIdentity(const QString &applicationName);

} // namespace kelvane
