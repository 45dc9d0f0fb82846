#pragma once

#include "data/DataModule.h"

#include <QString>

#include <vector>

namespace kelvane {

// The fixed hierarchy of building-part categories under which documents are
// hung, in the order the categories are tested.
struct BuildingPart {
    QString label;
    QString flag;                     // yes/no column of the document
    TreeNode TdmR::*remembered;       // field of the data module remembering its node
    int parent;                       // index in the table, -1 for a top-level category
    int fallback;                     // when it has sub-categories and none is set: the
                                      // category whose node gets the document
};

const std::vector<BuildingPart> &buildingParts();

} // namespace kelvane
