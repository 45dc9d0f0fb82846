// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogues/TreeImage.h"

#include <cstring>

namespace kelvane {
namespace {

static_assert(sizeof(TreeImage::Header) == 16 && sizeof(TreeImage::Node) == 28 && sizeof(TreeNode) == 4);

TreeImage::Header headerOf(QByteArrayView block)
{
    TreeImage::Header header;
    std::memcpy(&header, block.data(), sizeof header);
    return header;
}

} // namespace

TreeImage::TreeImage(QByteArrayView block) : TreeImage(block, nullptr) {}

TreeImage::TreeImage(QByteArrayView structure, const char *texts) : m_header(headerOf(structure))
{
    const char *at = structure.data() + sizeof(Header);
    m_nodes = {reinterpret_cast<const Node *>(at), m_header.nodeCount};
    at += sizeof(Node) * m_header.nodeCount;
    m_childIds = {reinterpret_cast<const TreeNode *>(at), m_header.nodeCount};
    m_texts = texts ? texts : at + sizeof(TreeNode) * m_header.nodeCount;
}

bool TreeImage::isValid(QByteArrayView block)
{
    if (std::size_t(block.size()) < sizeof(Header) || reinterpret_cast<std::uintptr_t>(block.data()) % 4 != 0)
        return false;
    const Header header = headerOf(block);
    const std::size_t perNode = sizeof(Node) + sizeof(TreeNode);
    const std::size_t available = std::size_t(block.size()) - sizeof(Header);
    if (header.nodeCount > available / perNode || header.topCount > header.nodeCount
        || header.textSize != available - header.nodeCount * perNode)
        return false;
    const TreeImage image(block);
    std::uint64_t listed = header.topCount;
    for (std::uint32_t i = 0; i < header.nodeCount; ++i) {
        const Node &n = image.m_nodes[i];
        // Parents come first: no loop, and a walk from the top meets every node.
        if (n.parent < NoNode || n.parent >= std::int32_t(i) || n.textAt > header.textSize
            || n.textSize > header.textSize - n.textAt || n.linkSize > header.textSize - n.textAt - n.textSize
            || n.childAt > header.nodeCount || n.childCount > header.nodeCount - n.childAt)
            return false;
        const std::span<const TreeNode> siblings = n.parent == NoNode ? image.topLevel() : image.children(n.parent);
        if (n.row >= siblings.size() || siblings[n.row] != TreeNode(i))
            return false;
        listed += n.childCount;
    }
    // Each node sits at its own row of its parent's list, so it is listed at
    // most once; as many entries as nodes means every entry is one of them.
    return listed == header.nodeCount;
}

} // namespace kelvane
