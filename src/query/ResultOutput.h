#pragma once

#include <QString>

class QIODevice;

namespace kelvane {
class Dataset;

// One line of text, UTF-8, for the command's messages.
void writeLine(QIODevice &device, const QString &text);

// A result list in the export file format on output, or into outputFile
// when one is given (written as the grids' export writes it: whole or not
// at all), and its number as "count=N" on errors. Returns the command's
// exit code.
int writeResult(const Dataset &results, const Dataset &count, QIODevice &output, QIODevice &errors,
                const QString &outputFile = {});

} // namespace kelvane
