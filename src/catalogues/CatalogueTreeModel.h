#pragma once

#include "TreeSink.h"

#include <QAbstractItemModel>
#include <QVariant>

#include <vector>

namespace kelvane {

// A light tree of captions: one small record per node, so trees of more
// than 100,000 nodes stay cheap to build and to show. Captions and links are
// kept in UTF-8 in one block; a string is made only when a view asks for
// one. Serves both as the model of a window's tree view and as a plain
// in-memory tree.
class CatalogueTreeModel : public QAbstractItemModel, public TreeSink {
    Q_OBJECT
public:
    enum Role { LinkRole = Qt::UserRole + 1 };

    explicit CatalogueTreeModel(QObject *parent = nullptr);

    void clear() override;
    TreeNode append(TreeNode parent, const QString &text, const QString &link = {}) override;
    TreeNode appendUtf8(TreeNode parent, QByteArrayView text, QByteArrayView link) override;

    int nodeCount() const { return int(m_nodes.size()); }
    QByteArrayView textUtf8(TreeNode node) const { return bytes(m_nodes[std::size_t(node)].text); }
    QString text(TreeNode node) const { return QString::fromUtf8(textUtf8(node)); }
    QString link(TreeNode node) const { return QString::fromUtf8(bytes(m_nodes[std::size_t(node)].link)); }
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
    struct Span {
        qsizetype at = 0, size = 0; // in m_texts
    };
    struct Node {
        Span text;
        Span link;
        TreeNode parent = NoNode;
        int row = 0;
        std::vector<TreeNode> children;
    };

    Span keep(QByteArrayView utf8);
    QByteArrayView bytes(Span span) const { return QByteArrayView(m_texts).sliced(span.at, span.size); }

    std::vector<Node> m_nodes;
    QByteArray m_texts;
    std::vector<TreeNode> m_topLevel;
    QVariant m_decoration;
};

} // namespace kelvane
