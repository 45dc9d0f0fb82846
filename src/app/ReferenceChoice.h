// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace kelvane {

// Reads kelvane's command line and makes the reference folder of this run
// current: the folder or .mdb file given, else the current folder when
// it holds the database, else the folder of the last run, else the one the
// user chooses. Cancelling the chooser leaves the current folder, where the
// database then reports itself missing. Returns false when the run must end
// (a usage error or an argument that names no reference; already reported).
// database, when given, receives the file to open in that folder:
// Referentiel.mdb, or the name of the .mdb file given.
bool enterReferenceFolder(const QStringList &arguments, QString *database = nullptr);

// True when the command line asks for --help or --version (or -h, -v),
// which are answered on standard output without the window system.
bool asksForHelpOrVersion(const QStringList &arguments);
// Answers such a command line: prints the help or the version and ends the
// program; a usage error goes to standard error, and 1 is returned.
int answerHelpOrVersion(const QStringList &arguments);

// A start-up error: on standard error for a terminal, in a message box for a
// menu launch.
void showStartupError(const QString &text);

} // namespace kelvane
