// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogues/CatalogueBuilder.h"

#include "catalogues/CatalogueTreeModel.h"
#include "catalogues/TreeImage.h"
#include "data/DataModule.h"

namespace kelvane {

extern const unsigned char catalogueTreeKey[32]; // generated at build time

namespace {

constexpr StartupCache::Section TreeSections[] = {StartupCache::TreeNiveau, StartupCache::TreePhasage,
                                                  StartupCache::TreeFiches};

// Each tree in the cache is followed by the key of the catalogue code that
// built it: the cache's own key covers the code that makes the copy, not
// the code that makes trees of it.
QByteArrayView treeKey()
{
    return {reinterpret_cast<const char *>(catalogueTreeKey), qsizetype(sizeof catalogueTreeKey)};
}

// A tree of the cache built by this code, or a null view.
QByteArrayView cachedTree(const Connection &connection, int section)
{
    const StartupCache *cache = connection.startupCache().get();
    if (!cache)
        return {};
    const QByteArrayView stored = cache->section(StartupCache::Section(section));
    const QByteArrayView key = treeKey();
    if (stored.size() < key.size() || stored.last(key.size()) != key)
        return {};
    const QByteArrayView block = stored.chopped(key.size());
    return TreeImage::isValid(block) ? block : QByteArrayView();
}

} // namespace

bool CatalogueBuilder::openCachedCatalogues(const QString &fileName)
{
    m_module.openConnection(fileName);
    for (StartupCache::Section section : TreeSections) {
        if (cachedTree(m_module.ConnexionBD(), section).isNull())
            return false;
    }
    return true;
}

bool CatalogueBuilder::showCachedTree(int section, CatalogueTreeModel *tree)
{
    const Connection &connection = m_module.ConnexionBD();
    const QByteArrayView block = cachedTree(connection, section);
    if (block.isNull())
        return false;
    // Shown where it lies in the mapped cache, which the tree keeps mapped.
    tree->adopt(block, connection.startupCache());
    return true;
}

void CatalogueBuilder::keepBuiltTree(int section, const QList<QByteArray> &parts)
{
    QList<QByteArray> &kept = m_builtTrees[std::size_t(section - StartupCache::TreeNiveau)];
    kept = parts;
    if (!kept.isEmpty())
        kept.append(QByteArray::fromRawData(treeKey().data(), treeKey().size()));
    for (const QList<QByteArray> &tree : m_builtTrees) {
        if (tree.isEmpty())
            return;
    }
    // The three trees of this start, built from a fresh read of the file or
    // over a copy from a cache whose trees other code built.
    m_module.saveStartupCache(m_builtTrees);
}

} // namespace kelvane
