#include "Connection.h"

#include "UnicodeLike.h"
#include "UntrustedImage.h"

#include <sqlite3.h>

namespace kelvane {

bool Connection::findCache(const QString &fileName)
{
    m_fileName = fileName;
    m_keyKnown = m_lock.fd() >= 0 && StartupCache::keyOf(m_lock.fd(), &m_key);
    if (!m_keyKnown)
        return false;
    m_cache = StartupCache::find(fileName, m_key);
    return m_cache != nullptr;
}

bool Connection::openCachedCopy() const
{
    const QByteArrayView image = m_cache->section(StartupCache::SqliteImage);
    if (image.isEmpty())
        return false;
    // Used in place and read-only: the mapping stays with the cache object,
    // which the connection keeps for as long as the database is open. The
    // cache is checked like the reader's image: it is a file from outside.
    auto *bytes = reinterpret_cast<unsigned char *>(const_cast<char *>(image.data()));
    SqliteDb db = openUntrustedImage(bytes, image.size(), SQLITE_DESERIALIZE_READONLY);
    // Its indexes were made before it was saved, and nothing else.
    if (!db || !holdsOnlyTables(db.get(), lookupIndexes(db.get())))
        return false;
    registerUnicodeLike(db.get());
    m_db = std::move(db);
    return true;
}

void Connection::startCacheWriter() const
{
    if (!m_keyKnown || m_cache || m_cacheWriter.joinable())
        return;
    sqlite3_int64 size = 0;
    // The in-memory copy is one block that never changes once loaded and
    // indexed: the writer reads it where it is.
    const unsigned char *image = sqlite3_serialize(m_db.get(), "main", &size, SQLITE_SERIALIZE_NOCOPY);
    if (!image)
        return;
    m_cacheWriter = std::jthread([fileName = m_fileName, key = m_key, image, size, columns = m_columnBytes,
                                  trees = m_cacheTrees.get_future()]() mutable {
        StartupCache::Writer writer(fileName, key);
        writer.add(StartupCache::SqliteImage,
                   {QByteArray::fromRawData(reinterpret_cast<const char *>(image), qsizetype(size))});
        writer.add(StartupCache::Columns, {columns});
        const BuiltTrees built = trees.get();
        if (!built)
            return; // dropped with its file
        for (int i = 0; i < 3; ++i)
            writer.add(StartupCache::Section(StartupCache::TreeNiveau + i), (*built)[std::size_t(i)]);
        writer.finish();
    });
}

void Connection::saveStartupCache(const std::array<QList<QByteArray>, 3> &trees)
{
    if (!m_cacheWriter.joinable() || m_cacheTreesGiven)
        return;
    m_cacheTrees.set_value(trees);
    m_cacheTreesGiven = true;
}

void Connection::waitForStartupCache()
{
    if (!m_cacheWriter.joinable())
        return;
    if (!m_cacheTreesGiven) {
        m_cacheTrees.set_value(std::nullopt);
        m_cacheTreesGiven = true;
    }
    m_cacheWriter.join();
}

} // namespace kelvane
