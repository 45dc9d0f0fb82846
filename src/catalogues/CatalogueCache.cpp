#include "dmref.h"

#include "TreeRecord.h"

namespace kelvane {
namespace {

constexpr StartupCache::Section TreeSections[] = {StartupCache::TreeNiveau, StartupCache::TreePhasage,
                                                  StartupCache::TreeFiches};

QByteArrayView cachedTree(const Connection &connection, int section)
{
    const StartupCache *cache = connection.startupCache();
    if (!cache)
        return {};
    const QByteArrayView record = cache->section(StartupCache::Section(section));
    return isValidTreeRecord(record) ? record : QByteArrayView();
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

bool TdmR::replayCachedTree(int section, TreeSink *tree)
{
    const QByteArrayView record = cachedTree(m_connection, section);
    if (record.isNull())
        return false;
    replayTreeRecord(record, *tree);
    return true;
}

void TdmR::keepBuiltTree(int section, const QByteArray &record)
{
    m_builtTrees[std::size_t(section - StartupCache::TreeNiveau)] = record;
    for (const QByteArray &tree : m_builtTrees) {
        if (tree.isNull())
            return;
    }
    // The three trees of this start, built from a fresh read of the file.
    m_connection.saveStartupCache(m_builtTrees);
}

} // namespace kelvane
