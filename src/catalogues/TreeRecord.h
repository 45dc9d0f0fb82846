// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogues/TreeImage.h"
#include "catalogues/TreeSink.h"

#include <QByteArray>
#include <QList>

#include <vector>

namespace kelvane {

class CatalogueTreeModel;

// What a catalogue builder fills. The nodes are gathered in flat arrays of
// the recorder's own (one record per node, the captions in one block) and
// laid out as a TreeImage once the tree is complete, which the target model
// then shows: a tree of 200,000 nodes costs no allocation per node, and the
// model announces one reset instead of one insertion per node.
class TreeRecorder : public TreeSink {
public:
    explicit TreeRecorder(CatalogueTreeModel *target) : m_target(target) {}

    void clear() override;
    TreeNode append(TreeNode parent, const QString &text, const QString &link = {}) override;
    TreeNode appendUtf8(TreeNode parent, QByteArrayView text, QByteArrayView link) override;
    TreeNode appendLike(TreeNode parent, TreeNode like) override;

    // Lays the complete tree out, has the target show it and gives it as
    // the block the start-up cache keeps: its parts, in order. The recorder
    // is empty afterwards.
    QList<QByteArray> record();

private:
    TreeNode addNode(TreeNode parent, std::uint32_t textAt, std::uint32_t textSize, std::uint32_t linkSize);

    CatalogueTreeModel *m_target;
    // While growing, a node's childCount counts its children so far and
    // childAt is not set yet.
    std::vector<TreeImage::Node> m_nodes;
    std::uint32_t m_topCount = 0;
    QByteArray m_texts;
};

} // namespace kelvane
