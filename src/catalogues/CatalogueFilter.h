// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStringList>

class QTreeView;

namespace kelvane {

// Keeps the nodes of a catalogue whose caption matches the filter, with
// their ancestors: a caption matches when every word of the filter, folded
// as the quick search folds (accents, case, ligatures), begins one of its
// words (the quick search's rule).
class CatalogueFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit CatalogueFilter(QObject *parent = nullptr);

    // Empty (or blank) keeps every node.
    void setFilterText(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QStringList m_words;
};

// The filter box above a catalogue tree: puts a CatalogueFilter between the
// tree and its model, shows the matching branches opened, and gives the
// tree back as it was when cleared.
class CatalogueFilterBox : public QLineEdit {
    Q_OBJECT
public:
    explicit CatalogueFilterBox(QTreeView *tree, QWidget *parent = nullptr);

    CatalogueFilter *filter() const { return m_filter; }

private:
    void apply(const QString &text);

    QTreeView *m_tree;
    CatalogueFilter *m_filter;
};

// The model under a tree's filter (the tree's own model when it has none).
QAbstractItemModel *unfilteredModel(const QTreeView *tree);

} // namespace kelvane
