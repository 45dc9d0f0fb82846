// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QIODevice;

namespace kelvane {

// kelvane-query search: a criteria search without the window. Reads one
// criterion a line from input (link word, field name, condition, separated
// by tabs; the first line's link word may be empty), takes each field's
// kind from the searchable-field catalogue as the search page does, runs
// the search on Referentiel.mdb of the working directory, writes the
// results to output as the CSV export does (Windows-1252) and "count=N" to
// errors. An unknown field, a malformed line or a database error is
// reported on errors with a non-zero result. With outputFile the results
// go to that file instead of output. With savedName the criteria are those
// of the user's search saved under that name, and input is not read.
int searchCommand(QIODevice &input, QIODevice &output, QIODevice &errors, const QString &outputFile = {},
                  const QString &savedName = {});

// The same on the process's standard streams.
[[noreturn]] void searchCommand(const QString &outputFile = {}, const QString &savedName = {});

} // namespace kelvane
