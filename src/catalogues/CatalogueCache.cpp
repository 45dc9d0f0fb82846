#include "data/DataModule.h"

#include "catalogues/CatalogueTreeModel.h"
#include "catalogues/TreeImage.h"

namespace kelvane {
namespace {

constexpr StartupCache::Section TreeSections[] = {StartupCache::TreeNiveau, StartupCache::TreePhasage,
                                                  StartupCache::TreeFiches};

QByteArrayView cachedTree(const Connection &connection, int section)
{
    const StartupCache *cache = connection.startupCache().get();
    if (!cache)
        return {};
    const QByteArrayView block = cache->section(StartupCache::Section(section));
    return TreeImage::isValid(block) ? block : QByteArrayView();
}

} // namespace

bool TdmR::openCachedCatalogues(const QString &fileName)
{
    openConnection(fileName);
    for (StartupCache::Section section : TreeSections) {
        if (cachedTree(m_connection, section).isNull())
            return false;
    }
    return true;
}

bool TdmR::showCachedTree(int section, CatalogueTreeModel *tree)
{
    const QByteArrayView block = cachedTree(m_connection, section);
    if (block.isNull())
        return false;
    // Shown where it lies in the mapped cache, which the tree keeps mapped.
    tree->adopt(block, m_connection.startupCache());
    return true;
}

void TdmR::keepBuiltTree(int section, const QList<QByteArray> &parts)
{
    m_builtTrees[std::size_t(section - StartupCache::TreeNiveau)] = parts;
    for (const QList<QByteArray> &tree : m_builtTrees) {
        if (tree.isEmpty())
            return;
    }
    // The three trees of this start, built from a fresh read of the file.
    m_connection.saveStartupCache(m_builtTrees);
}

} // namespace kelvane
