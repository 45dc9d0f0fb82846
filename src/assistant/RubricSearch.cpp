// SPDX-License-Identifier: GPL-3.0-or-later
#include "assistant/RubricSearch.h"

#include "assistant/HotSpots.h"
#include "data/DatabaseError.h"
#include "data/Dataset.h"
#include "data/DocumentQuery.h"
#include "data/DocumentSql.h"

using namespace Qt::StringLiterals;

namespace kelvane::assistant {

RubricSearch::RubricSearch(QStringList tableColumns) : m_columns(std::move(tableColumns)) {}

void RubricSearch::requireRubric(const QString &name)
{
    if (!rubricColumns().contains(name))
        throw DatabaseError(u"« %1 » n'est pas une rubrique de l'assistant graphique."_s.arg(name));
}

QString RubricSearch::filter(const QString &rubric) const
{
    requireRubric(rubric);
    // Column names compare without regard to case, as in the database; the
    // file's own spelling goes into the query.
    for (const QString &column : m_columns) {
        if (QString::compare(column, rubric, Qt::CaseInsensitive) == 0)
            return u"RTableprincip."_s + column + u" = true"_s;
    }
    throw DatabaseError(u"Le champ « %1 » n'est pas une colonne de la table RTableprincip."_s.arg(rubric));
}

QString RubricSearch::countSql(const QString &rubric) const
{
    return DocumentSql::countQuery(filter(rubric));
}

void RubricSearch::run(Dataset &results, Dataset &count, const QString &rubric) const
{
    openDocumentResults(results, count, filter(rubric), {});
}

} // namespace kelvane::assistant
