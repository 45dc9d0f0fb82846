#pragma once

#include "Snapshot.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace kelvane {

class Connection;

// The selections of several document lists (see DocumentSql::selectionOf),
// each the rowids its condition picks in the lists' order, worked out in one
// pass over the documents and one sort instead of one of each per list.
std::vector<std::shared_ptr<const Snapshot>> listSelections(const Connection &connection,
                                                            const QStringList &conditions);

} // namespace kelvane
