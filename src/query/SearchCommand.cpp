// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/SearchCommand.h"

#include "data/DatabaseError.h"
#include "data/DataModule.h"
#include "grid/OutputBuffer.h"
#include "library/SavedSearches.h"
#include "query/ProcessEnd.h"
#include "query/ResultOutput.h"
#include "search/FieldCatalogue.h"
#include "search/SearchQueryBuilder.h"
#include "search/SearchRun.h"

#include <QFile>

#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kelvane {
namespace {

QList<search::Criterion> readCriteria(const QByteArray &text, const search::FieldCatalogue &catalogue)
{
    QList<search::Criterion> criteria;
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(u'\t');
        if (parts.size() < 3)
            throw DatabaseError(u"ligne %1 : liaison, champ et condition séparés par des tabulations attendus."_s
                                    .arg(n + 1));
        const QString field = parts[1];
        if (!catalogue.contains(field))
            throw DatabaseError(u"ligne %1 : « %2 » n'est pas un champ de recherche."_s.arg(n + 1).arg(field));
        criteria.append({parts[0], field, parts.mid(2).join(u'\t'), catalogue.typechamp(field)});
    }
    return criteria;
}

// The criteria of a saved search, each field's kind taken from this
// reference's catalogue as for criteria typed in.
QList<search::Criterion> savedCriteria(const QString &name, const search::FieldCatalogue &catalogue,
                                       QIODevice &errors)
{
    library::SavedSearches saved;
    saved.load();
    for (const QString &notice : saved.takeNotices())
        writeLine(errors, notice);
    const std::optional<library::SavedSearch> search = saved.find(name);
    if (!search)
        throw DatabaseError(u"Aucune recherche enregistrée ne s'appelle « %1 »."_s.arg(name));
    QList<search::Criterion> criteria = search->criteria;
    for (search::Criterion &criterion : criteria) {
        if (!catalogue.contains(criterion.field))
            throw DatabaseError(u"« %1 » n'est pas un champ de recherche de ce référentiel."_s.arg(criterion.field));
        criterion.typechamp = catalogue.typechamp(criterion.field);
    }
    return criteria;
}

int run(TdmR &module, QIODevice &input, OutputBuffer &output, QIODevice &errors, const QString &outputFile,
        const QString &savedName)
{
    try {
        module.create();
        const search::FieldCatalogue catalogue(*module.Snomchamps);
        const QList<search::Criterion> criteria = savedName.isEmpty()
            ? readCriteria(input.readAll(), catalogue)
            : savedCriteria(savedName, catalogue, errors);
        const search::SearchQueryBuilder builder(module.ConnexionBD().columnsOf(u"RTableprincip"_s));
        search::openResults(*module.SQuery, *module.SQueryCount, builder.build(criteria));

        return writeResult(*module.SQuery, *module.SQueryCount, output, errors, outputFile);
    } catch (const DatabaseError &error) {
        writeLine(errors, error.text());
        return 1;
    }
}

} // namespace

int searchCommand(QIODevice &input, QIODevice &output, QIODevice &errors, const QString &outputFile,
                  const QString &savedName)
{
    TdmR module;
    OutputBuffer buffer(output);
    return run(module, input, buffer, errors, outputFile, savedName);
}

void searchCommand(const QString &outputFile, const QString &savedName)
{
    QFile input, errors;
    if (!input.open(stdin, QIODevice::ReadOnly) || !errors.open(stderr, QIODevice::WriteOnly))
        endProcess(1);
    // Straight to the descriptor: the buffer's failure is the system's own.
    OutputBuffer output(STDOUT_FILENO);
    TdmR module;
    const int code = run(module, input, output, errors, outputFile, savedName);
    errors.close();
    endProcess(code); // with the module still alive: nothing is torn down
}

} // namespace kelvane
