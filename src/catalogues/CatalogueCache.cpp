#include "catalogues/CatalogueBuilder.h"

#include "catalogues/CatalogueTreeModel.h"
#include "catalogues/TreeImage.h"
#include "data/DataModule.h"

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
    m_builtTrees[std::size_t(section - StartupCache::TreeNiveau)] = parts;
    for (const QList<QByteArray> &tree : m_builtTrees) {
        if (tree.isEmpty())
            return;
    }
    // The three trees of this start, built from a fresh read of the file.
    m_module.saveStartupCache(m_builtTrees);
}

} // namespace kelvane
