// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SearchRun.h"

#include "data/Dataset.h"
#include "data/DocumentQuery.h"
#include "data/DocumentSql.h"

namespace kelvane::search {

void resetResults(Dataset &results)
{
    results.close();
    selectDocuments(results, {}, {}, DocumentOrder::File);
}

void openResults(Dataset &results, Dataset &count, const SearchFilter &filter)
{
    openDocumentResults(results, count, filter.where, filter.parameters);
}

} // namespace kelvane::search
