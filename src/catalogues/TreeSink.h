// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/TreeNode.h"

#include <QByteArrayView>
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
    // The same with the text and link already in UTF-8 (as the builders make
    // document captions from the stored texts): a tree that keeps bytes takes
    // them as they are.
    virtual TreeNode appendUtf8(TreeNode parent, QByteArrayView text, QByteArrayView link)
    {
        return append(parent, QString::fromUtf8(text), QString::fromUtf8(link));
    }
    // A node with the text and link of an earlier node of this tree (a
    // document shown again): nothing to make, compare or copy.
    virtual TreeNode appendLike(TreeNode parent, TreeNode like) = 0;
};

} // namespace kelvane
