// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/MdbImport.h"
#include "data/Sqlite.h"
#include "data/StartupCache.h"
#include "data/StringPool.h"
#include "data/TableColumns.h"
#include "data/TableFill.h"
#include "platform/MemoryFile.h"
#include "platform/SharedFileLock.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_map>

namespace kelvane {

class Snapshot;

// The one connection to the reference database: the Jet 4 file is read
// once, read-only, into an in-memory SQLite database that the queries run
// on, whose tables are filled from the columns read when a statement first
// reads them. The file is never written; a shared lock is held while the
// connection lives.
class Connection {
public:
    Connection();
    ~Connection(); // waits for the start-up cache being written
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Takes the shared lock on the file and starts reading it, or finds its
    // start-up cache; the copy is made ready on first use, which throws
    // DatabaseError with the French text for the user when the file could
    // not be read. Throws DatabaseError when the file cannot be locked.
    void open(const QString &fileName);
    bool isOpen() const { return m_db != nullptr || m_cache != nullptr || m_pendingImport.valid(); }

    // The copy, every table filled; throws DatabaseError when it cannot be
    // made ready.
    sqlite3 *handle() const;
    const std::shared_ptr<StringPool> &pool() const { return m_pool; }

    // Prepares a statement, filling the tables it reads; throws
    // DatabaseError with the engine's text.
    SqliteStatement prepare(const QString &sql) const;
    // Only compiles a statement: a table or column it names must exist.
    void checkSql(const QString &sql) const;
    // Runs a query to its end. The database never changes, so a query run
    // again while its earlier rows are still in use shares them.
    std::shared_ptr<const Snapshot> run(const QString &sql, const QVariantList &parameters) const;
    // Column names of a table, in the file's order (empty if no such table).
    QStringList columnsOf(const QString &table) const;

    // The tables' rows as columns, as the reader sent them or the start-up
    // cache kept them. Throws DatabaseError as handle() does.
    const TableColumns &columns() const;
    // Starts working out the rows of a query on a thread of its own while
    // this one goes on; run() of the same query then takes them. work makes
    // them without the query (from the columns) or gives null, and run()
    // then runs the query.
    using RowsWork = std::function<std::shared_ptr<const Snapshot>()>;
    void readAhead(const QString &sql, RowsWork work) const;
    // Rows of a query worked out by the caller from rows already read: the
    // next run() of that query (with those parameters) takes them instead
    // of running it.
    void keepRows(const QString &sql, std::shared_ptr<const Snapshot> rows,
                  const QVariantList &parameters = {}) const;

    // The start-up cache this start reads from (null when the file was read).
    const std::shared_ptr<const StartupCache> &startupCache() const { return m_cache; }
    // After a successful first load the start-up cache is written in the
    // background: the copy and the columns at once, these trees once built.
    // When the copy came from the cache, the trees were built again because
    // the cache's were not usable (other code built them): the cache is
    // written anew with its copy and these trees. Throws DatabaseError as
    // handle() does when the file is still being read and fails.
    void saveStartupCache(const std::array<QList<QByteArray>, 3> &trees);
    // Waits for that write (the process is about to end); without the trees
    // the cache is dropped.
    void waitForStartupCache();

private:
    // The indexes made on a copy once it is loaded, as statements.
    static QList<QByteArray> lookupIndexes(sqlite3 *db);
    bool findCache(const QString &fileName);
    void startCacheWriter() const;
    void rewriteCache(const std::array<QList<QByteArray>, 3> &trees);
    void makeCopyReady() const;
    void importFile() const;
    void adoptImport(ImportResult imported) const;
    bool openCachedCopy() const;
    // Takes a copy whose tables are empty and the columns that fill them,
    // held by owner; false when they do not match.
    bool adopt(SqliteDb db, QByteArrayView columnBytes, std::shared_ptr<const void> owner) const;

    SharedFileLock m_lock;
    QString m_fileName;
    mutable std::future<ImportResult> m_pendingImport; // started by open(), waited for before the lock goes
    StartupCache::FileKey m_key;
    bool m_keyKnown = false;
    mutable std::shared_ptr<const StartupCache> m_cache; // outlives the database mapped from it
    mutable SqliteDb m_db;
    std::shared_ptr<StringPool> m_pool;
    mutable QHash<QString, std::weak_ptr<const Snapshot>> m_runs;
    // The columns as the reader left them; from the cache they stay in its mapping.
    mutable std::shared_ptr<const platform::MemoryFile> m_importedColumns;
    mutable std::optional<TableColumns> m_columns;
    mutable std::optional<TableFill> m_fill;
    // Rows being made on threads of their own (a future of std::async waits
    // for its thread when it goes).
    mutable std::unordered_map<QString, std::future<std::shared_ptr<const Snapshot>>> m_readAhead;
    mutable std::unordered_map<QString, std::shared_ptr<const Snapshot>> m_keptRows;
    using BuiltTrees = std::optional<std::array<QList<QByteArray>, 3>>;
    mutable std::promise<BuiltTrees> m_cacheTrees; // what the writer waits for after the copy
    mutable bool m_cacheTreesGiven = false;
    mutable std::jthread m_cacheWriter; // last: joined before the copy it reads goes away
};

} // namespace kelvane
