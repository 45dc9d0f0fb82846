#pragma once

#include "TreeSink.h"

#include <QAbstractItemModel>
#include <QVariant>

#include <vector>

namespace kelvane {

// A light tree of captions: one small record per node, so trees of more
// than 100,000 nodes stay cheap to build and to show. Serves both as the
// model of a window's tree view and as a plain in-memory tree.
class CatalogueTreeModel : public QAbstractItemModel, public TreeSink {
    Q_OBJECT
public:
    enum Role { LinkRole = Qt::UserRole + 1 };

    explicit CatalogueTreeModel(QObject *parent = nullptr);

    void clear() override;
    TreeNode append(TreeNode parent, const QString &text, const QString &link = {}) override;

    int nodeCount() const { return int(m_nodes.size()); }
    const QString &text(TreeNode node) const { return m_nodes[std::size_t(node)].text; }
    const QString &link(TreeNode node) const { return m_nodes[std::size_t(node)].link; }
    TreeNode parentOf(TreeNode node) const { return m_nodes[std::size_t(node)].parent; }
    const std::vector<TreeNode> &children(TreeNode node) const;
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
    struct Node {
        QString text;
        QString link;
        TreeNode parent = NoNode;
        int row = 0;
        std::vector<TreeNode> children;
    };

    std::vector<Node> m_nodes;
    std::vector<TreeNode> m_topLevel;
    QVariant m_decoration;
};

} // namespace kelvane
