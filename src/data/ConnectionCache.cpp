// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Connection.h"

#include "data/UnicodeLike.h"
#include "data/UntrustedImage.h"

#include <sqlite3.h>

#include <cstring>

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
    // The image defines the tables and holds no rows: copied (it is small)
    // so that they can be filled. The cache is checked like the reader's
    // image: it is a file from outside.
    auto *bytes = static_cast<unsigned char *>(sqlite3_malloc64(sqlite3_uint64(image.size())));
    if (!bytes)
        return false;
    std::memcpy(bytes, image.data(), std::size_t(image.size()));
    SqliteDb db =
        openUntrustedImage(bytes, image.size(), SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    // Its indexes were made before it was saved, and nothing else. The
    // columns stay in the cache's mapping, which the connection keeps.
    return db && holdsOnlyTables(db.get(), lookupIndexes(db.get()))
        && adopt(std::move(db), m_cache->section(StartupCache::Columns), m_cache);
}

void Connection::startCacheWriter() const
{
    if (!m_keyKnown || m_cache || m_cacheWriter.joinable())
        return;
    sqlite3_int64 size = 0;
    const unsigned char *bytes = sqlite3_serialize(m_db.get(), "main", &size, SQLITE_SERIALIZE_NOCOPY);
    if (!bytes)
        return;
    // Copied before any table is filled (the copy changes then): a small
    // image of empty tables.
    QByteArray image(reinterpret_cast<const char *>(bytes), qsizetype(size));
    m_cacheWriter = std::jthread([fileName = m_fileName, key = m_key, image = std::move(image),
                                  columns = m_importedColumns, trees = m_cacheTrees.get_future()]() mutable {
        StartupCache::Writer writer(fileName, key);
        writer.add(StartupCache::SqliteImage, {image});
        const QByteArrayView bytes = columns->bytes();
        writer.add(StartupCache::Columns, {QByteArray::fromRawData(bytes.data(), bytes.size())});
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
    // The file still being read is read to its end first; a copy from the
    // cache is made ready, and the file read after all if it is bad.
    if (m_pendingImport.valid() || m_cache)
        makeCopyReady();
    if (m_cacheTreesGiven)
        return;
    if (m_cache) {
        rewriteCache(trees);
        return;
    }
    if (!m_cacheWriter.joinable())
        return;
    m_cacheTrees.set_value(trees);
    m_cacheTreesGiven = true;
}

void Connection::rewriteCache(const std::array<QList<QByteArray>, 3> &trees)
{
    // The copy's sections were checked when the copy was taken from them;
    // the mapping they lie in stays while the writer reads them, even once
    // the new file has replaced it.
    const QByteArrayView image = m_cache->section(StartupCache::SqliteImage);
    const QByteArrayView columns = m_cache->section(StartupCache::Columns);
    m_cacheTreesGiven = true;
    if (image.isEmpty() || columns.isEmpty() || m_cacheWriter.joinable())
        return;
    m_cacheWriter = std::jthread([fileName = m_fileName, key = m_key, cache = m_cache, image, columns, trees] {
        StartupCache::Writer writer(fileName, key);
        writer.add(StartupCache::SqliteImage, {QByteArray::fromRawData(image.data(), image.size())});
        writer.add(StartupCache::Columns, {QByteArray::fromRawData(columns.data(), columns.size())});
        for (int i = 0; i < 3; ++i)
            writer.add(StartupCache::Section(StartupCache::TreeNiveau + i), trees[std::size_t(i)]);
        writer.finish();
    });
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
