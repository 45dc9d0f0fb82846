// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/SearchQueryBuilder.h"

namespace kelvane {
class Dataset;
}

namespace kelvane::search {

// Gives the result dataset the document query with the filter and the fixed
// order, and the count dataset the matching count, and opens both (results
// first). Throws DatabaseError; the dataset that failed is left closed.
void openResults(Dataset &results, Dataset &count, const SearchFilter &filter);

// Result dataset back to the unfiltered document query, closed.
void resetResults(Dataset &results);

} // namespace kelvane::search
