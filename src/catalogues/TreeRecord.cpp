// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogues/TreeRecord.h"

#include "catalogues/CatalogueTreeModel.h"
#include "data/AppendBytes.h"

#include <cstring>
#include <memory>
#include <utility>

namespace kelvane {

void TreeRecorder::clear()
{
    m_nodes.clear();
    m_topCount = 0;
    m_texts.clear();
    m_target->clear();
}

TreeNode TreeRecorder::append(TreeNode parent, const QString &text, const QString &link)
{
    return appendUtf8(parent, text.toUtf8(), link.toUtf8());
}

TreeNode TreeRecorder::appendUtf8(TreeNode parent, QByteArrayView text, QByteArrayView link)
{
    const auto textAt = std::uint32_t(m_texts.size());
    appendBytes(m_texts, text);
    appendBytes(m_texts, link);
    return addNode(parent, textAt, std::uint32_t(text.size()), std::uint32_t(link.size()));
}

TreeNode TreeRecorder::appendLike(TreeNode parent, TreeNode like)
{
    // A document shown again: its node points at the same caption and link.
    const TreeImage::Node kept = m_nodes[std::size_t(like)];
    return addNode(parent, kept.textAt, kept.textSize, kept.linkSize);
}

TreeNode TreeRecorder::addNode(TreeNode parent, std::uint32_t textAt, std::uint32_t textSize, std::uint32_t linkSize)
{
    std::uint32_t &siblings = parent == NoNode ? m_topCount : m_nodes[std::size_t(parent)].childCount;
    const TreeNode node = TreeNode(m_nodes.size());
    m_nodes.push_back({parent, siblings++, textAt, textSize, linkSize, 0, 0});
    return node;
}

QList<QByteArray> TreeRecorder::record()
{
    const std::size_t count = m_nodes.size();
    const TreeImage::Header header{std::uint32_t(count), m_topCount, std::uint32_t(m_texts.size()), 0};
    // Child lists in order: the top level, then each node's children.
    std::uint32_t childAt = m_topCount;
    for (TreeImage::Node &n : m_nodes) {
        n.childAt = childAt;
        childAt += n.childCount;
    }
    QByteArray structure(TreeImage::structureSize(std::uint32_t(count)), Qt::Uninitialized);
    char *at = structure.data();
    std::memcpy(at, &header, sizeof header);
    at += sizeof header;
    std::memcpy(at, m_nodes.data(), count * sizeof(TreeImage::Node));
    at += count * sizeof(TreeImage::Node);
    // Each node is its parent's child at its row: every entry is written once.
    auto *lists = reinterpret_cast<TreeNode *>(at);
    for (std::size_t i = 0; i < count; ++i) {
        const TreeImage::Node &n = m_nodes[i];
        const std::uint32_t first = n.parent == NoNode ? 0 : m_nodes[std::size_t(n.parent)].childAt;
        lists[first + n.row] = TreeNode(i);
    }
    m_texts.squeeze(); // gathered by doubling: give the slack back before the tree is kept
    const QByteArray texts = std::exchange(m_texts, QByteArray());
    m_nodes = std::vector<TreeImage::Node>();
    m_topCount = 0;
    // The image points into both arrays, which the shown tree keeps alive.
    const TreeImage image(structure, texts.constData());
    m_target->showTree({image, std::make_shared<const std::pair<QByteArray, QByteArray>>(structure, texts)});
    return {structure, texts};
}

} // namespace kelvane
