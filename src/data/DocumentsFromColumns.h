// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Snapshot.h"
#include "data/TableColumns.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

// The start-up rows of the documents worked out from the tables' columns
// rather than by queries: the same rows in the same order, cell for cell.
// Each gives nothing when the columns cannot give exactly what the query
// would (a table or column missing or of another kind, a lookup code listed
// twice): the query then does the work. Texts are interned where they lie
// in the columns: the pool must keep their owner alive (a connection's
// pool keeps its columns').
namespace kelvane {

// Where rows that both can give come from: the columns when they serve
// (the query otherwise), or the query.
enum class RowsSource { Columns, Query };

namespace DocumentsFromColumns {

// The rows of DocumentSql::documentProjection().
std::shared_ptr<const Snapshot> projection(const TableColumns &columns, const std::shared_ptr<StringPool> &pool);

// For each flag column (an empty name stands for the data sheets), the
// rowids of the documents its list picks, in the lists' order: what
// DocumentSql::selectionOf() gives for DocumentSql::documentListCondition()
// (or dataSheetCondition()).
std::optional<std::vector<std::vector<qint64>>> listSelections(const TableColumns &columns,
                                                               const QStringList &flags);

// For each flag column, the type and detailed-type codes that its documents
// use, as ids of the pool.
struct UsedCodes {
    std::vector<std::unordered_set<std::uint32_t>> types, details;
};
std::optional<UsedCodes> usedCodes(const TableColumns &columns, const QStringList &flags, StringPool &pool);

} // namespace DocumentsFromColumns
} // namespace kelvane
