// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/RubricCommand.h"

#include "assistant/HotSpots.h"
#include "assistant/RubricSearch.h"
#include "data/DatabaseError.h"
#include "data/DataModule.h"
#include "grid/OutputBuffer.h"
#include "query/ProcessEnd.h"
#include "query/ResultOutput.h"

#include <QFile>

#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kelvane {

namespace {

int run(TdmR &module, const QString &rubric, OutputBuffer &output, QIODevice &errors, const QString &outputFile)
{
    try {
        // A wrong name is refused before the database is read.
        assistant::RubricSearch::requireRubric(rubric);
        module.create();
        const assistant::RubricSearch search(module.ConnexionBD().columnsOf(u"RTableprincip"_s));
        search.run(*module.GQuery, *module.GQueryCount, rubric);

        return writeResult(*module.GQuery, *module.GQueryCount, output, errors, outputFile);
    } catch (const DatabaseError &error) {
        writeLine(errors, error.text());
        return 1;
    }
}

} // namespace

int rubricCommand(const QString &rubric, QIODevice &output, QIODevice &errors, const QString &outputFile)
{
    TdmR module;
    OutputBuffer buffer(output);
    return run(module, rubric, buffer, errors, outputFile);
}

void rubricCommand(const QString &rubric, const QString &outputFile)
{
    QFile errors;
    if (!errors.open(stderr, QIODevice::WriteOnly))
        endProcess(1);
    // Straight to the descriptor: the buffer's failure is the system's own.
    OutputBuffer output(STDOUT_FILENO);
    TdmR module;
    const int code = run(module, rubric, output, errors, outputFile);
    errors.close();
    endProcess(code); // with the module still alive: nothing is torn down
}

int listRubrics(QIODevice &output)
{
    for (const QString &rubric : assistant::rubricColumns())
        writeLine(output, rubric);
    return 0;
}

void listRubrics()
{
    QFile output;
    if (!output.open(stdout, QIODevice::WriteOnly))
        endProcess(1);
    const int code = listRubrics(output);
    output.close();
    endProcess(code);
}

} // namespace kelvane
