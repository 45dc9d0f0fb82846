// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/TreeNode.h"

#include <QString>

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

} // namespace kelvane
