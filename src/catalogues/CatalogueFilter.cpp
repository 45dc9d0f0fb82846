// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogues/CatalogueFilter.h"

#include "fulltext/Words.h"

#include <QTreeView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kelvane {

CatalogueFilter::CatalogueFilter(QObject *parent) : QSortFilterProxyModel(parent)
{
    setRecursiveFilteringEnabled(true);
}

void CatalogueFilter::setFilterText(const QString &text)
{
    QStringList words = fulltext::queryWords(text);
    if (words == m_words)
        return;
    m_words = std::move(words);
    invalidateRowsFilter();
}

bool CatalogueFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_words.isEmpty())
        return true;
    const QString caption = sourceModel()->index(sourceRow, 0, sourceParent).data().toString();
    const QStringList captionWords = fulltext::foldedWords(caption);
    for (const QString &word : m_words) {
        const bool begun = std::any_of(captionWords.begin(), captionWords.end(),
                                       [&word](const QString &c) { return c.startsWith(word); });
        if (!begun)
            return false;
    }
    return true;
}

CatalogueFilterBox::CatalogueFilterBox(QTreeView *tree, QWidget *parent)
    : QLineEdit(parent), m_tree(tree), m_filter(new CatalogueFilter(tree))
{
    setObjectName(tree->objectName() + u"Filtre"_s);
    setPlaceholderText(u"Filtrer le catalogue"_s);
    setAccessibleName(u"Filtrer le catalogue"_s);
    setAccessibleDescription(u"Ne garde que les documents dont chaque mot tapé commence un mot de l'intitulé"_s);
    setClearButtonEnabled(true);
    m_filter->setSourceModel(tree->model());
    tree->setModel(m_filter);
    connect(this, &QLineEdit::textChanged, this, &CatalogueFilterBox::apply);
}

void CatalogueFilterBox::apply(const QString &text)
{
    m_filter->setFilterText(text);
    if (fulltext::queryWords(text).isEmpty())
        m_tree->collapseAll();
    else
        m_tree->expandAll();
}

QAbstractItemModel *unfilteredModel(const QTreeView *tree)
{
    if (auto *filter = qobject_cast<CatalogueFilter *>(tree->model()))
        return filter->sourceModel();
    return tree->model();
}

} // namespace kelvane
