// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/TreeNode.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <span>

namespace kelvane {

// A finished catalogue tree as one flat block, laid out to be used where it
// lies (in memory or mapped from the start-up cache), never parsed:
//   header, then one record per node, then the child lists (the top level
//   first, then the children of each node in turn, all as node numbers),
//   then the UTF-8 captions and links.
// Every record is 4-byte aligned; the block must start 4-byte aligned. The
// text area may also be held apart (see structureSize).
class TreeImage {
public:
    struct Node {
        std::int32_t parent;     // an earlier node, or NoNode
        std::uint32_t row;       // place among its parent's children
        std::uint32_t textAt;    // caption in the text area; the link follows it
        std::uint32_t textSize;
        std::uint32_t linkSize;
        std::uint32_t childAt;   // first child in the child lists
        std::uint32_t childCount;
    };
    struct Header {
        std::uint32_t nodeCount;
        std::uint32_t topCount; // the first entries of the child lists
        std::uint32_t textSize;
        std::uint32_t reserved;
    };

    TreeImage() = default;
    // The block must have passed isValid(); it is used in place.
    explicit TreeImage(QByteArrayView block);
    // The same with the text area held apart from the rest (a tree just
    // built keeps its texts where they were gathered).
    TreeImage(QByteArrayView structure, const char *texts);

    // Whether a block from outside is a well-formed tree: every size and
    // offset within the block, every node an earlier node's child exactly
    // once at the row it claims, so nothing read later can go out of range
    // or loop.
    static bool isValid(QByteArrayView block);
    // Bytes before the text area, for a tree of that many nodes.
    static qsizetype structureSize(std::uint32_t nodeCount)
    {
        return qsizetype(sizeof(Header) + nodeCount * (sizeof(Node) + sizeof(TreeNode)));
    }

    int nodeCount() const { return int(m_header.nodeCount); }
    const Node &node(TreeNode node) const { return m_nodes[node]; }
    std::span<const TreeNode> topLevel() const { return m_childIds.first(m_header.topCount); }
    std::span<const TreeNode> children(TreeNode node) const
    {
        const Node &n = m_nodes[node];
        return m_childIds.subspan(n.childAt, n.childCount);
    }
    QByteArrayView text(TreeNode node) const { return {m_texts + m_nodes[node].textAt, m_nodes[node].textSize}; }
    QByteArrayView link(TreeNode node) const
    {
        const Node &n = m_nodes[node];
        return {m_texts + n.textAt + n.textSize, n.linkSize};
    }

private:
    Header m_header{};
    std::span<const Node> m_nodes;
    std::span<const TreeNode> m_childIds;
    const char *m_texts = nullptr;
};

} // namespace kelvane
