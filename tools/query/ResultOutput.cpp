#include "ResultOutput.h"

#include "CsvFormat.h"
#include "Dataset.h"

#include <QIODevice>

using namespace Qt::StringLiterals;

namespace kelvane {

void writeLine(QIODevice &device, const QString &text)
{
    device.write((text + u'\n').toUtf8());
}

int writeResult(const Dataset &results, const Dataset &count, QIODevice &output, QIODevice &errors)
{
    QString error;
    if (!csv::write(results.rows(), output, nullptr, &error)) {
        writeLine(errors, error);
        return 1;
    }
    writeLine(errors, u"count="_s + count.asString(u"nombreEnr"_s));
    return 0;
}

} // namespace kelvane
