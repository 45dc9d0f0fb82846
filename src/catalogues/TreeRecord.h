// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogues/TreeSink.h"

#include <QByteArray>

namespace kelvane {

class CatalogueTreeModel;

// What a catalogue builder fills: passes every node to the tree, and gives
// the finished tree as the block the start-up cache keeps (a TreeImage).
class TreeRecorder : public TreeSink {
public:
    explicit TreeRecorder(CatalogueTreeModel *target) : m_target(target) {}

    void clear() override;
    TreeNode append(TreeNode parent, const QString &text, const QString &link = {}) override;
    TreeNode appendUtf8(TreeNode parent, QByteArrayView text, QByteArrayView link) override;
    TreeNode appendLike(TreeNode parent, TreeNode like) override;

    // Freezes the tree; call once it is complete. The parts of its
    // TreeImage block, in order.
    QList<QByteArray> record() const;

private:
    CatalogueTreeModel *m_target;
};

} // namespace kelvane
