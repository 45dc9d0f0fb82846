// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QIODevice;

namespace kelvane {

// kelvane-query rubric COLUMN: the documents a hot spot of the graphic
// assistant lists, without the window. Runs the rubric search on
// Referentiel.mdb of the working directory, writes the results to output as
// the CSV export does (Windows-1252) and "count=N" to errors. A name that is
// not one of the assistant's rubric columns, or a database error, is
// reported on errors with a non-zero result. With outputFile the results
// go to that file instead of output.
int rubricCommand(const QString &rubric, QIODevice &output, QIODevice &errors, const QString &outputFile = {});

// The same on the process's standard streams, then ends the process.
[[noreturn]] void rubricCommand(const QString &rubric, const QString &outputFile = {});

// kelvane-query rubric --list: the names rubricCommand() accepts, one a line
// in the assistant's order, without reading any database, so that a user
// can find them without the window.
int listRubrics(QIODevice &output);
[[noreturn]] void listRubrics();

} // namespace kelvane
