// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogues/CatalogueTreeModel.h"

#include <xxhash.h>

#include <cstring>
#include <utility>

namespace kelvane {

CatalogueTreeModel::CatalogueTreeModel(QObject *parent) : QAbstractItemModel(parent) { }

CatalogueTreeModel::~CatalogueTreeModel() = default;

void CatalogueTreeModel::clear()
{
    beginResetModel();
    m_nodes.clear();
    m_children.clear();
    m_topLevel.clear();
    m_kept = {};
    m_keptCount = 0;
    m_texts.clear();
    m_frozen = false;
    m_image = {};
    m_ownStructure.clear();
    m_keeper.reset();
    endResetModel();
}

TreeNode CatalogueTreeModel::append(TreeNode parent, const QString &text, const QString &link)
{
    return appendUtf8(parent, text.toUtf8(), link.toUtf8());
}

TreeNode CatalogueTreeModel::appendUtf8(TreeNode parent, QByteArrayView text, QByteArrayView link)
{
    if (m_frozen)
        thaw();
    const TreeNode node = TreeNode(m_nodes.size());
    const std::uint32_t textAt = keepTexts(node, text, link);
    return addNode(parent, textAt, std::uint32_t(text.size()), std::uint32_t(link.size()));
}

TreeNode CatalogueTreeModel::appendLike(TreeNode parent, TreeNode like)
{
    if (m_frozen)
        thaw();
    const TreeImage::Node kept = m_nodes[std::size_t(like)];
    return addNode(parent, kept.textAt, kept.textSize, kept.linkSize);
}

TreeNode CatalogueTreeModel::addNode(TreeNode parent, std::uint32_t textAt, std::uint32_t textSize,
                                     std::uint32_t linkSize)
{
    std::vector<TreeNode> &siblings = parent == NoNode ? m_topLevel : m_children[std::size_t(parent)];
    const std::uint32_t row = std::uint32_t(siblings.size());
    beginInsertRows(indexOf(parent), int(row), int(row));
    const TreeNode node = TreeNode(m_nodes.size());
    m_nodes.push_back({parent, row, textAt, textSize, linkSize, 0, 0});
    // m_children may move: take the sibling list again.
    m_children.emplace_back();
    (parent == NoNode ? m_topLevel : m_children[std::size_t(parent)]).push_back(node);
    endInsertRows();
    return node;
}

std::uint32_t CatalogueTreeModel::keepTexts(TreeNode node, QByteArrayView text, QByteArrayView link)
{
    const auto keep = [&] {
        const auto at = std::uint32_t(m_texts.size());
        m_texts.append(text);
        m_texts.append(link);
        return at;
    };
    // Headings have no link: few, and mostly distinct.
    if (link.isEmpty())
        return keep();
    if (m_kept.empty())
        m_kept.assign(std::size_t(1) << 12, KeptSlot{0, NoNode});
    const auto hash = std::uint32_t(XXH3_64bits_withSeed(link.data(), std::size_t(link.size()),
                                                         XXH3_64bits(text.data(), std::size_t(text.size()))));
    const std::size_t mask = m_kept.size() - 1;
    std::size_t i = hash & mask;
    for (; m_kept[i].node != NoNode; i = (i + 1) & mask) {
        if (m_kept[i].hash != hash)
            continue;
        const TreeImage::Node &kept = m_nodes[std::size_t(m_kept[i].node)];
        if (kept.textSize == std::uint32_t(text.size()) && kept.linkSize == std::uint32_t(link.size())
            && std::memcmp(m_texts.constData() + kept.textAt, text.data(), std::size_t(text.size())) == 0
            && std::memcmp(m_texts.constData() + kept.textAt + kept.textSize, link.data(), std::size_t(link.size()))
                == 0)
            return kept.textAt;
    }
    m_kept[i] = {hash, node};
    if (++m_keptCount * 2 > m_kept.size())
        growKept();
    return keep();
}

void CatalogueTreeModel::growKept()
{
    std::vector<KeptSlot> slots(m_kept.size() * 2, KeptSlot{0, NoNode});
    const std::size_t mask = slots.size() - 1;
    for (const KeptSlot &slot : m_kept) {
        if (slot.node == NoNode)
            continue;
        std::size_t i = slot.hash & mask;
        while (slots[i].node != NoNode)
            i = (i + 1) & mask;
        slots[i] = slot;
    }
    m_kept = std::move(slots);
}

QList<QByteArray> CatalogueTreeModel::freeze()
{
    if (m_frozen)
        return m_ownStructure.isNull() ? QList<QByteArray>() : QList<QByteArray>{m_ownStructure, m_texts};
    const std::size_t count = m_nodes.size();
    const TreeImage::Header header{std::uint32_t(count), std::uint32_t(m_topLevel.size()),
                                   std::uint32_t(m_texts.size()), 0};
    QByteArray structure;
    structure.reserve(TreeImage::structureSize(header.nodeCount));
    structure.append(reinterpret_cast<const char *>(&header), sizeof header);
    // Child lists in order: the top level, then each node's children.
    std::uint32_t childAt = std::uint32_t(m_topLevel.size());
    for (std::size_t i = 0; i < count; ++i) {
        TreeImage::Node n = m_nodes[i];
        n.childAt = childAt;
        n.childCount = std::uint32_t(m_children[i].size());
        childAt += n.childCount;
        structure.append(reinterpret_cast<const char *>(&n), sizeof n);
    }
    structure.append(reinterpret_cast<const char *>(m_topLevel.data()),
                     qsizetype(m_topLevel.size() * sizeof(TreeNode)));
    for (const std::vector<TreeNode> &kids : m_children)
        structure.append(reinterpret_cast<const char *>(kids.data()), qsizetype(kids.size() * sizeof(TreeNode)));

    // Same nodes, same rows: views keep their indexes, nothing to announce.
    m_ownStructure = std::move(structure);
    m_texts.squeeze(); // gathered by doubling: give the slack back before the tree is kept
    m_image = TreeImage(m_ownStructure, m_texts.constData());
    m_frozen = true;
    releaseGrowing();
    return {m_ownStructure, m_texts};
}

void CatalogueTreeModel::adopt(QByteArrayView block, std::shared_ptr<const void> keeper)
{
    beginResetModel();
    releaseGrowing();
    m_texts = QByteArray();
    m_ownStructure.clear();
    m_keeper = std::move(keeper);
    m_image = TreeImage(block);
    m_frozen = true;
    endResetModel();
}

FrozenTree CatalogueTreeModel::frozenTree()
{
    if (!m_frozen)
        freeze();
    if (m_ownStructure.isNull())
        return {m_image, m_keeper};
    // Copies share the bytes the image points into: they keep them alive,
    // and nothing writes to them once frozen.
    return {m_image, std::make_shared<const std::pair<QByteArray, QByteArray>>(m_ownStructure, m_texts)};
}

void CatalogueTreeModel::showTree(const FrozenTree &tree)
{
    beginResetModel();
    releaseGrowing();
    m_texts = QByteArray();
    m_ownStructure.clear();
    m_keeper = tree.keeper;
    m_image = tree.image;
    m_frozen = true;
    endResetModel();
}

void CatalogueTreeModel::releaseGrowing()
{
    // Assigning {} would keep the vectors' memory: they are replaced.
    m_nodes = std::vector<TreeImage::Node>();
    m_children = std::vector<std::vector<TreeNode>>();
    m_topLevel = std::vector<TreeNode>();
    m_kept = std::vector<KeptSlot>();
    m_keptCount = 0;
}

void CatalogueTreeModel::thaw()
{
    // Rare (a node added to a finished tree): back to growing records.
    const TreeImage image = m_image;
    const int count = image.nodeCount();
    std::vector<TreeImage::Node> nodes(static_cast<std::size_t>(count));
    std::vector<std::vector<TreeNode>> children(static_cast<std::size_t>(count));
    QByteArray texts;
    for (int i = 0; i < count; ++i) {
        const TreeImage::Node &n = image.node(i);
        const QByteArrayView text = image.text(i), link = image.link(i);
        nodes[std::size_t(i)] = {n.parent, n.row, std::uint32_t(texts.size()), n.textSize, n.linkSize, 0, 0};
        texts.append(text);
        texts.append(link);
        const std::span<const TreeNode> kids = image.children(i);
        children[std::size_t(i)].assign(kids.begin(), kids.end());
    }
    const std::span<const TreeNode> top = image.topLevel();
    m_topLevel.assign(top.begin(), top.end());
    m_nodes = std::move(nodes);
    m_children = std::move(children);
    m_texts = std::move(texts);
    m_frozen = false;
    m_image = {};
    m_ownStructure.clear();
    m_keeper.reset();
}

QByteArrayView CatalogueTreeModel::textUtf8(TreeNode node) const
{
    if (m_frozen)
        return m_image.text(node);
    const TreeImage::Node &n = m_nodes[std::size_t(node)];
    return QByteArrayView(m_texts).sliced(n.textAt, n.textSize);
}

QString CatalogueTreeModel::link(TreeNode node) const
{
    if (m_frozen)
        return QString::fromUtf8(m_image.link(node));
    const TreeImage::Node &n = m_nodes[std::size_t(node)];
    return QString::fromUtf8(QByteArrayView(m_texts).sliced(n.textAt + n.textSize, n.linkSize));
}

std::span<const TreeNode> CatalogueTreeModel::children(TreeNode node) const
{
    if (m_frozen)
        return node == NoNode ? m_image.topLevel() : m_image.children(node);
    return node == NoNode ? m_topLevel : m_children[std::size_t(node)];
}

TreeNode CatalogueTreeModel::nodeAt(const QModelIndex &index) const
{
    return index.isValid() ? TreeNode(index.internalId()) : NoNode;
}

QModelIndex CatalogueTreeModel::indexOf(TreeNode node) const
{
    if (node == NoNode)
        return {};
    return createIndex(int(record(node).row), 0, quintptr(node));
}

QString CatalogueTreeModel::outline() const
{
    QString out;
    // Explicit stack: trees may be deep and large.
    std::vector<std::pair<TreeNode, int>> stack;
    const std::span<const TreeNode> top = children(NoNode);
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        stack.emplace_back(*it, 0);
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        out += QString(depth * 2, QLatin1Char(' ')) + text(node) + QLatin1Char('\n');
        const std::span<const TreeNode> kids = children(node);
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.emplace_back(*it, depth + 1);
    }
    return out;
}

QModelIndex CatalogueTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const std::span<const TreeNode> siblings = children(nodeAt(parent));
    if (column != 0 || row < 0 || row >= int(siblings.size()))
        return {};
    return createIndex(row, 0, quintptr(siblings[std::size_t(row)]));
}

QModelIndex CatalogueTreeModel::parent(const QModelIndex &child) const
{
    return indexOf(parentOf(nodeAt(child)));
}

int CatalogueTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(children(nodeAt(parent)).size());
}

int CatalogueTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant CatalogueTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const TreeNode node = nodeAt(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return text(node);
    case Qt::DecorationRole:
        return m_decoration;
    case LinkRole:
        return link(node);
    default:
        return {};
    }
}

} // namespace kelvane
