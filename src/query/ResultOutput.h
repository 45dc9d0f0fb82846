// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QIODevice;

namespace kelvane {
class Dataset;
class OutputBuffer;

// One line of text, UTF-8, for the command's messages.
void writeLine(QIODevice &device, const QString &text);

// A result list in the export file format on output, or into outputFile
// when one is given (written as the grids' export writes it: whole or not
// at all), and its number as "count=N" on errors. Returns the command's
// exit code. A failed write of output is noted for endProcess(), which
// tells it; one of outputFile is told on errors.
int writeResult(const Dataset &results, const Dataset &count, OutputBuffer &output, QIODevice &errors,
                const QString &outputFile = {});

} // namespace kelvane
