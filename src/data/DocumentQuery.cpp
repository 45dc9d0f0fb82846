// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/DocumentQuery.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/DocumentJoinRows.h"
#include "data/DocumentSql.h"

using namespace Qt::StringLiterals;

namespace kelvane {

QString documentSelection(const QString &filter, DocumentOrder order)
{
    QString selection = u"SELECT RTableprincip.rowid "_s + DocumentSql::documentJoin();
    if (!filter.isEmpty())
        selection += u" WHERE "_s + filter;
    return selection + (order == DocumentOrder::Fixed ? DocumentSql::resultOrder() : u" ORDER BY RTableprincip.rowid"_s);
}

void selectDocuments(Dataset &results, const QString &filter, const QVariantList &parameters, DocumentOrder order)
{
    results.setSql(DocumentSql::documentProjection());
    results.setDeclaredFields(DocumentSql::gridFields());
    results.setRowSelection(documentSelection(filter, order));
    results.setParameters(parameters);
}

void openDocumentResults(Dataset &results, Dataset &count, const QString &filter, const QVariantList &parameters)
{
    results.close();
    selectDocuments(results, filter, parameters);
    results.open();

    count.close();
    count.setSql(DocumentSql::countQuery(filter));
    count.setParameters(parameters);
    count.checkSql();
    results.connection().keepRows(count.sql(), DocumentJoinRows::count(results.rows()), parameters);
    count.open();
}

} // namespace kelvane
