#pragma once

#include "TreeNode.h"

#include <QString>

namespace kelvane {

// The one operation the catalogue builders need from a tree: append a node
// as the last child of a node (or of the top level) and get it back. A
// document node keeps the link of its document; other nodes have none.
class TreeSink {
public:
    virtual ~TreeSink() = default;
    virtual void clear() = 0;
    virtual TreeNode append(TreeNode parent, const QString &text, const QString &link = {}) = 0;
};

} // namespace kelvane
