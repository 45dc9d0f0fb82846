#include "RubricCommand.h"

#include "DatabaseError.h"
#include "ResultOutput.h"
#include "RubricSearch.h"
#include "dmref.h"

#include <QFile>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace kelvane {

int rubricCommand(const QString &rubric, QIODevice &output, QIODevice &errors, const QString &outputFile)
{
    try {
        // A wrong name is refused before the database is read.
        assistant::RubricSearch::requireRubric(rubric);
        TdmR module;
        module.create();
        const assistant::RubricSearch search(module.ConnexionBD().columnsOf(u"RTableprincip"_s));
        search.run(*module.GQuery, *module.GQueryCount, rubric);

        return writeResult(*module.GQuery, *module.GQueryCount, output, errors, outputFile);
    } catch (const DatabaseError &error) {
        writeLine(errors, error.text());
        return 1;
    }
}

int rubricCommand(const QString &rubric, const QString &outputFile)
{
    QFile output, errors;
    if (!output.open(stdout, QIODevice::WriteOnly) || !errors.open(stderr, QIODevice::WriteOnly))
        return 1;
    return rubricCommand(rubric, output, errors, outputFile);
}

} // namespace kelvane
