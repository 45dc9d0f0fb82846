// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;

namespace kelvane {

// Adds --help and --version to the program's own options and parses the
// arguments (program name first). --help and --version print on standard
// output and end the program with exit code 0. Returns the French text of a
// usage error, or an empty string.
QString parseCommandLine(QCommandLineParser &parser, const QStringList &arguments);

// Writes a message and a line end on standard error.
void printError(const QString &text);

} // namespace kelvane
