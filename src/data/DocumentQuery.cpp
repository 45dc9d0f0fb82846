#include "DocumentQuery.h"

#include "Dataset.h"
#include "DocumentSql.h"

using namespace Qt::StringLiterals;

namespace kelvane {

void selectDocuments(Dataset &results, const QString &filter, const QVariantList &parameters, DocumentOrder order)
{
    QString selection = u"SELECT RTableprincip.rowid "_s + DocumentSql::documentJoin();
    if (!filter.isEmpty())
        selection += u" WHERE "_s + filter;
    selection += order == DocumentOrder::Fixed ? DocumentSql::resultOrder() : u" ORDER BY RTableprincip.rowid"_s;
    results.setSql(DocumentSql::documentProjection());
    results.setDeclaredFields(DocumentSql::gridFields());
    results.setRowSelection(selection);
    results.setParameters(parameters);
}

} // namespace kelvane
