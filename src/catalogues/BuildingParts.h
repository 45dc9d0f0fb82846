// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DatasetRows.h"
#include "data/TreeNode.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace kelvane {

// The fixed hierarchy of building-part categories under which documents are
// hung, in the order the categories are tested. A builder remembers each
// category's node by its index in this table.
struct BuildingPart {
    QString label;
    QString flag;     // yes/no column of the document
    const char *node; // the design's name for the remembered node (NodeSol, ...)
    int parent;       // index in the table, -1 for a top-level category
    int fallback;     // when it has sub-categories and none is set: the
                      // category whose node gets the document
};

const std::vector<BuildingPart> &buildingParts();

class Dataset;

// Which building-part flags each document sets, read once for all the rows
// a dataset shows rows of: the lists of a tree all show rows of the one run
// of the documents, and each document is placed in several of them.
class PartFlags {
public:
    // Reads the flags of the dataset's rows unless they are those read last
    // (the same rows, through the same columns).
    void read(const Dataset &dataset);
    // Whether the current record of the dataset last read sets the flag of
    // the part (an index in buildingParts()).
    bool isSet(int sourceRow, int part) const { return (m_masks[std::size_t(sourceRow)] >> part) & 1u; }

private:
    DatasetRows m_rows; // keeps the rows read alive, so that they are known again
    std::vector<int> m_columns;
    std::vector<std::uint64_t> m_masks; // by row: bit i for part i
};

} // namespace kelvane
