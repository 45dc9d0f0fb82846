// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogues/TreeImage.h"
#include "catalogues/TreeSink.h"

#include <QAbstractItemModel>
#include <QVariant>

#include <memory>
#include <span>
#include <vector>

namespace kelvane {

// A finished tree as plain values, which any thread may hold: its image and
// what keeps the image's memory alive. How a tree built on a worker's thread
// reaches the model a view shows.
struct FrozenTree {
    TreeImage image;
    std::shared_ptr<const void> keeper; // null: no tree
    bool isNull() const { return !keeper; }
};

// A light tree of captions, cheap with more than 100,000 nodes. While it
// grows, each node is one small record and captions and links are kept in
// UTF-8 in one block; once built it is frozen into a TreeImage, which is
// also what the start-up cache stores and what a later start uses in place.
// A string is made only when a view asks for one. Serves both as the model
// of a window's tree view and as a plain in-memory tree.
class CatalogueTreeModel : public QAbstractItemModel, public TreeSink {
    Q_OBJECT
public:
    enum Role { LinkRole = Qt::UserRole + 1 };

    explicit CatalogueTreeModel(QObject *parent = nullptr);
    ~CatalogueTreeModel() override;

    void clear() override;
    TreeNode append(TreeNode parent, const QString &text, const QString &link = {}) override;
    TreeNode appendUtf8(TreeNode parent, QByteArrayView text, QByteArrayView link) override;
    TreeNode appendLike(TreeNode parent, TreeNode like) override;

    // The tree as a TreeImage block in two parts, everything before the text
    // area and the text area (shared, not copied): written one after the
    // other they make the block. Nodes, rows and indexes stay as they were.
    // Empty for a tree adopted from elsewhere.
    QList<QByteArray> freeze();
    // Shows a valid TreeImage block (see TreeImage::isValid) in place of the
    // tree; keeper keeps the block's memory alive for as long as it is shown.
    void adopt(QByteArrayView block, std::shared_ptr<const void> keeper);

    // The finished tree (frozen first if it is still growing) as plain
    // values; this model goes on showing it.
    FrozenTree frozenTree();
    // Shows a tree another model finished, in place of this one's.
    void showTree(const FrozenTree &tree);

    int nodeCount() const { return m_frozen ? m_image.nodeCount() : int(m_nodes.size()); }
    QByteArrayView textUtf8(TreeNode node) const;
    QString text(TreeNode node) const { return QString::fromUtf8(textUtf8(node)); }
    QString link(TreeNode node) const;
    TreeNode parentOf(TreeNode node) const { return record(node).parent; }
    std::span<const TreeNode> children(TreeNode node) const;
    TreeNode nodeAt(const QModelIndex &index) const;
    QModelIndex indexOf(TreeNode node) const;

    // Every node shows this (the first picture of its tree's image list).
    void setDecoration(const QVariant &decoration) { m_decoration = decoration; }

    // Depth-first text, two spaces of indent per level.
    QString outline() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    const TreeImage::Node &record(TreeNode node) const
    {
        return m_frozen ? m_image.node(node) : m_nodes[std::size_t(node)];
    }
    void thaw();
    TreeNode addNode(TreeNode parent, std::uint32_t textAt, std::uint32_t textSize, std::uint32_t linkSize);
    void releaseGrowing();

    // Where a node's caption and link go in m_texts: where the same pair
    // already lies, or appended. The node must be the next one.
    std::uint32_t keepTexts(TreeNode node, QByteArrayView text, QByteArrayView link);
    void growKept();

    // The first node of each distinct caption and link, by their hash: an
    // open-addressing table, a power of two in size, at most half full.
    // A document listed in several places of a tree has its texts kept once.
    struct KeptSlot {
        std::uint32_t hash;
        TreeNode node; // NoNode: empty
    };

    // While growing.
    std::vector<TreeImage::Node> m_nodes;
    std::vector<std::vector<TreeNode>> m_children;
    std::vector<TreeNode> m_topLevel;
    QByteArray m_texts; // kept once frozen: the text area of the tree's own block
    std::vector<KeptSlot> m_kept;
    std::size_t m_keptCount = 0;
    // Once frozen or adopted.
    bool m_frozen = false;
    TreeImage m_image;
    QByteArray m_ownStructure;
    std::shared_ptr<const void> m_keeper;

    QVariant m_decoration;
};

} // namespace kelvane
