#pragma once

#include <QString>
#include <QStringList>

namespace kelvane {

// Reads kelvane's command line and makes the reference folder of this run
// current: the folder or Referentiel.mdb given, else the current folder when
// it holds the database, else the folder of the last run, else the one the
// user chooses. Cancelling the chooser leaves the current folder, where the
// database then reports itself missing. Returns false when the run must end
// (a usage error or an argument that names no reference; already reported).
bool enterReferenceFolder(const QStringList &arguments);

// A start-up error: on standard error for a terminal, in a message box for a
// menu launch.
void showStartupError(const QString &text);

} // namespace kelvane
