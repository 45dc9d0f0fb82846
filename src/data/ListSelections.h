// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DocumentsFromColumns.h"
#include "data/Snapshot.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace kelvane {

class Connection;

// The selections of several document lists (see DocumentSql::selectionOf),
// each the rowids its list picks in the lists' order, worked out in one
// pass over the documents and one sort instead of one of each per list.
// A list is named by the flag column that picks its documents, an empty
// name standing for the data sheets. The tables' columns serve when they
// have what it takes; otherwise (or when told) one query does.
std::vector<std::shared_ptr<const Snapshot>> listSelections(const Connection &connection, const QStringList &flags,
                                                            RowsSource source = RowsSource::Columns);

// What picks the documents of a list named so, as a condition.
QString listCondition(const QString &flag);

} // namespace kelvane
