// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Connection.h"

#include "data/DatabaseError.h"
#include "data/MdbImport.h"
#include "data/Snapshot.h"
#include "data/UnicodeLike.h"

using namespace Qt::StringLiterals;

namespace kelvane {

namespace {

QStringList columnsIn(sqlite3 *db, const QString &table)
{
    QStringList names;
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1) ORDER BY cid", -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return names;
    }
    const SqliteStatement st(raw);
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(raw, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(raw) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(raw, 0)));
    return names;
}

void bindParameters(sqlite3_stmt *statement, const QVariantList &parameters)
{
    for (int i = 0; i < parameters.size(); ++i) {
        const QVariant &v = parameters[i];
        const int index = i + 1;
        if (v.isNull()) {
            sqlite3_bind_null(statement, index);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong
                   || v.typeId() == QMetaType::Bool) {
            sqlite3_bind_int64(statement, index, v.toLongLong());
        } else {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
}

QString runKey(const QString &sql, const QVariantList &parameters)
{
    QString key = sql;
    for (const QVariant &p : parameters)
        key += QChar(0) + QString::number(p.typeId()) + QChar(1) + p.toString();
    return key;
}

} // namespace

Connection::Connection() : m_pool(std::make_shared<StringPool>())
{
    // Before the engine's first use in the process (later, it changes
    // nothing): no global count of the engine's memory, whose lock every
    // allocation would take.
    static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(configured);
}

Connection::~Connection()
{
    waitForStartupCache();
}

void Connection::open(const QString &fileName)
{
    const SharedFileLock::Result opened = m_lock.acquire(fileName);
    if (opened != SharedFileLock::Result::Locked)
        throw DatabaseError(m_lock.failureText(opened, fileName));
    // Read on a thread of its own: the caller goes on (the program creates
    // its windows) until it first needs the copy.
    if (!findCache(fileName))
        m_pendingImport = std::async(std::launch::async, [this] { return importJet4File(m_fileName, m_lock); });
}

void Connection::importFile() const
{
    adoptImport(importJet4File(m_fileName, m_lock));
}

void Connection::adoptImport(ImportResult imported) const
{
    if (!imported.ok())
        throw DatabaseError(imported.error);
    for (const QByteArray &sql : lookupIndexes(imported.db.get()))
        sqlite3_exec(imported.db.get(), sql.constData(), nullptr, nullptr, nullptr);
    m_importedColumns = std::move(imported.columns);
    // The import checked that they match.
    if (!adopt(std::move(imported.db), m_importedColumns->bytes(), m_importedColumns))
        throw DatabaseError(u"La lecture du fichier « %1 » a échoué (lignes sans table)."_s.arg(m_fileName));
    startCacheWriter();
}

bool Connection::adopt(SqliteDb db, QByteArrayView columnBytes, std::shared_ptr<const void> owner) const
{
    m_columns = TableColumns::parse(columnBytes);
    m_fill = m_columns ? TableFill::check(db.get(), *m_columns) : std::nullopt;
    if (!m_fill) {
        m_columns.reset();
        return false;
    }
    m_fill->readInPlace(db.get());
    // Texts of the columns are interned where they lie.
    m_pool->keepAlive(std::move(owner));
    registerUnicodeLike(db.get());
    registerFoldFunction(db.get());
    m_db = std::move(db);
    return true;
}

sqlite3 *Connection::handle() const
{
    makeCopyReady();
    m_fill->fillAll(m_db.get());
    return m_db.get();
}

void Connection::makeCopyReady() const
{
    if (m_db)
        return;
    if (m_pendingImport.valid()) {
        adoptImport(m_pendingImport.get());
        return;
    }
    if (!m_cache)
        throw DatabaseError(u"La connexion à la base de données n'est pas ouverte."_s);
    // A cache whose header was good but whose copy is not: the file is read
    // after all, and the cache no longer counts (trees already taken from it
    // keep their own hold on it).
    if (!openCachedCopy()) {
        m_cache.reset();
        importFile();
    }
}

const TableColumns &Connection::columns() const
{
    makeCopyReady();
    return *m_columns;
}

void Connection::readAhead(const QString &sql, RowsWork work) const
{
    const QString key = runKey(sql, {});
    if (m_readAhead.contains(key) || m_runs.value(key).lock())
        return;
    m_readAhead.emplace(key, std::async(std::launch::async, std::move(work)));
}

void Connection::keepRows(const QString &sql, std::shared_ptr<const Snapshot> rows,
                          const QVariantList &parameters) const
{
    m_keptRows.insert_or_assign(runKey(sql, parameters), std::move(rows));
}

QList<QByteArray> Connection::lookupIndexes(sqlite3 *db)
{
    QList<QByteArray> statements;
    // Every document query joins the lookup tables on their codes. Indexes
    // live in the in-memory copy only; a table or column that is missing
    // is reported by the query that needs it, not here.
    const std::pair<QString, QString> codes[] = {{u"RNatureDoc"_s, u"codeNatureDoc"_s},
                                                 {u"RTypeDoc"_s, u"codeTypeDoc"_s},
                                                 {u"RTypeDocDétail"_s, u"codeTypeDocDétail"_s}};
    for (const auto &[table, column] : codes) {
        if (columnsIn(db, table).contains(column))
            statements << u"CREATE INDEX \"%1_%2\" ON \"%1\" (\"%2\")"_s.arg(table, column).toUtf8();
    }
    return statements;
}

SqliteStatement Connection::prepare(const QString &sql) const
{
    makeCopyReady();
    return m_fill->prepare(m_db.get(), sql.toUtf8());
}

void Connection::checkSql(const QString &sql) const
{
    makeCopyReady();
    TableFill::compile(m_db.get(), sql.toUtf8());
}

std::shared_ptr<const Snapshot> Connection::run(const QString &sql, const QVariantList &parameters) const
{
    const QString key = runKey(sql, parameters);
    if (auto shared = m_runs.value(key).lock())
        return shared;
    std::shared_ptr<const Snapshot> snapshot;
    if (auto kept = m_keptRows.find(key); kept != m_keptRows.end()) {
        snapshot = std::move(kept->second);
        m_keptRows.erase(kept);
    } else if (auto ahead = m_readAhead.find(key); ahead != m_readAhead.end()) {
        auto rows = std::move(ahead->second);
        m_readAhead.erase(ahead);
        snapshot = rows.get();
    }
    if (!snapshot) {
        SqliteStatement statement = prepare(sql);
        bindParameters(statement.get(), parameters);
        snapshot = Snapshot::read(statement.get(), m_pool);
    }
    // Every search adds a query text: forget those whose rows are gone.
    m_runs.removeIf([](const auto &run) { return run.value().expired(); });
    m_runs.insert(key, snapshot);
    return snapshot;
}

QStringList Connection::columnsOf(const QString &table) const
{
    makeCopyReady();
    return columnsIn(m_db.get(), table);
}

} // namespace kelvane
