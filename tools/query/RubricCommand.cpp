#include "RubricCommand.h"

#include "CsvFormat.h"
#include "DatabaseError.h"
#include "RubricSearch.h"
#include "dmref.h"

#include <QFile>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace kelvane {
namespace {

void writeLine(QIODevice &device, const QString &text)
{
    device.write((text + u'\n').toUtf8());
}

} // namespace

int rubricCommand(const QString &rubric, QIODevice &output, QIODevice &errors)
{
    try {
        // A wrong name is refused before the database is read.
        assistant::RubricSearch::requireRubric(rubric);
        TdmR module;
        module.create();
        const assistant::RubricSearch search(module.ConnexionBD().columnsOf(u"RTableprincip"_s));
        search.run(*module.GQuery, *module.GQueryCount, rubric);

        QString error;
        if (!csv::write(module.GQuery->rows(), output, nullptr, &error)) {
            writeLine(errors, error);
            return 1;
        }
        writeLine(errors, u"count="_s + module.GQueryCount->asString(u"nombreEnr"_s));
        return 0;
    } catch (const DatabaseError &error) {
        writeLine(errors, error.text());
        return 1;
    }
}

int rubricCommand(const QString &rubric)
{
    QFile output, errors;
    if (!output.open(stdout, QIODevice::WriteOnly) || !errors.open(stderr, QIODevice::WriteOnly))
        return 1;
    return rubricCommand(rubric, output, errors);
}

} // namespace kelvane
