// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DatasetRows.h"
#include "data/Snapshot.h"

#include <memory>

// Rows of queries over the document join taken from the documents' rows
// already read (DocumentSql::documentProjection()), which are that join's
// rows, one for one and in the file's order: no second pass over the join.
namespace kelvane::DocumentJoinRows {

// What documentSelection() gives with no filter in the file's order.
std::shared_ptr<const Snapshot> inFileOrder(const Snapshot &projection);
// What DocumentSql::countQuery() gives with no filter.
std::shared_ptr<const Snapshot> count(const Snapshot &projection);
// What DocumentSql::countQuery() gives with the filter of a result list
// (see selectDocuments()) whose rows are these: one row per row of the
// filtered join, the same join rows the count counts.
std::shared_ptr<const Snapshot> count(const DatasetRows &results);

} // namespace kelvane::DocumentJoinRows
