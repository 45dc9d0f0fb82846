#include "CatalogueTreeModel.h"

namespace kelvane {

CatalogueTreeModel::CatalogueTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

void CatalogueTreeModel::clear()
{
    beginResetModel();
    m_nodes.clear();
    m_texts.clear();
    m_topLevel.clear();
    endResetModel();
}

TreeNode CatalogueTreeModel::append(TreeNode parent, const QString &text, const QString &link)
{
    return appendUtf8(parent, text.toUtf8(), link.toUtf8());
}

CatalogueTreeModel::Span CatalogueTreeModel::keep(QByteArrayView utf8)
{
    const Span span{m_texts.size(), utf8.size()};
    m_texts.append(utf8);
    return span;
}

TreeNode CatalogueTreeModel::appendUtf8(TreeNode parent, QByteArrayView text, QByteArrayView link)
{
    std::vector<TreeNode> &siblings = parent == NoNode ? m_topLevel : m_nodes[std::size_t(parent)].children;
    const int row = int(siblings.size());
    beginInsertRows(indexOf(parent), row, row);
    const TreeNode node = TreeNode(m_nodes.size());
    m_nodes.push_back({keep(text), keep(link), parent, row, {}});
    // m_nodes may have moved: take the sibling list again.
    (parent == NoNode ? m_topLevel : m_nodes[std::size_t(parent)].children).push_back(node);
    endInsertRows();
    return node;
}

const std::vector<TreeNode> &CatalogueTreeModel::children(TreeNode node) const
{
    return node == NoNode ? m_topLevel : m_nodes[std::size_t(node)].children;
}

TreeNode CatalogueTreeModel::nodeAt(const QModelIndex &index) const
{
    return index.isValid() ? TreeNode(index.internalId()) : NoNode;
}

QModelIndex CatalogueTreeModel::indexOf(TreeNode node) const
{
    if (node == NoNode)
        return {};
    return createIndex(m_nodes[std::size_t(node)].row, 0, quintptr(node));
}

QString CatalogueTreeModel::outline() const
{
    QString out;
    // Explicit stack: trees may be deep and large.
    std::vector<std::pair<TreeNode, int>> stack;
    for (auto it = m_topLevel.rbegin(); it != m_topLevel.rend(); ++it)
        stack.emplace_back(*it, 0);
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        out += QString(depth * 2, QLatin1Char(' ')) + text(node) + QLatin1Char('\n');
        const auto &kids = m_nodes[std::size_t(node)].children;
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.emplace_back(*it, depth + 1);
    }
    return out;
}

QModelIndex CatalogueTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const auto &siblings = children(nodeAt(parent));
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
