#include "SearchRun.h"

#include "Dataset.h"
#include "DocumentSql.h"

namespace kelvane::search {

void resetResults(Dataset &results)
{
    results.close();
    results.setSql(DocumentSql::resultQuery({}));
    results.setParameters({});
}

void openResults(Dataset &results, Dataset &count, const SearchFilter &filter)
{
    results.close();
    results.setSql(DocumentSql::resultQuery(filter.where) + DocumentSql::resultOrder());
    results.setParameters(filter.parameters);
    results.open();

    count.close();
    count.setSql(DocumentSql::countQuery(filter.where));
    count.setParameters(filter.parameters);
    count.open();
}

} // namespace kelvane::search
