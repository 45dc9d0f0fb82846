// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/ResultOutput.h"

#include "data/Dataset.h"
#include "grid/CsvFormat.h"
#include "grid/OutputBuffer.h"
#include "query/ProcessEnd.h"

#include <QIODevice>

using namespace Qt::StringLiterals;

namespace kelvane {

void writeLine(QIODevice &device, const QString &text)
{
    device.write((text + u'\n').toUtf8());
}

int writeResult(const Dataset &results, const Dataset &count, OutputBuffer &output, QIODevice &errors,
                const QString &outputFile)
{
    QString error;
    if (outputFile.isEmpty()) {
        if (!csv::write(results.rows(), output, nullptr, &error)) {
            noteOutputError(output.errorNumber());
            return 1;
        }
    } else if (!csv::writeFile(results.rows(), outputFile, nullptr, &error)) {
        writeLine(errors, u"Export vers « %1 » impossible : %2."_s.arg(outputFile, error));
        return 1;
    }
    writeLine(errors, u"count="_s + count.asString(u"nombreEnr"_s));
    return 0;
}

} // namespace kelvane
