#include "Connection.h"

#include "DatabaseError.h"
#include "MdbImport.h"
#include "Snapshot.h"
#include "UnicodeLike.h"
#include "UntrustedImage.h"

#include <cstring>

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

Connection::~Connection() = default;

void Connection::open(const QString &fileName)
{
    const SharedFileLock::Result opened = m_lock.acquire(fileName);
    if (opened != SharedFileLock::Result::Locked)
        throw DatabaseError(m_lock.failureText(opened, fileName));
    if (!findCache(fileName))
        importFile();
}

void Connection::importFile() const
{
    ImportResult imported = importJet4File(m_fileName, m_lock);
    if (!imported.ok())
        throw DatabaseError(imported.error);
    registerUnicodeLike(imported.db.get());
    m_db = std::move(imported.db);
    // Before the indexes: the rows read ahead come from a copy taken now,
    // while the indexes are made here.
    startReadAhead();
    for (const QByteArray &sql : lookupIndexes(m_db.get()))
        sqlite3_exec(m_db.get(), sql.constData(), nullptr, nullptr, nullptr);
}

sqlite3 *Connection::handle() const
{
    makeCopyReady();
    return m_db.get();
}

void Connection::makeCopyReady() const
{
    if (m_db)
        return;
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

void Connection::startReadAhead() const
{
    sqlite3_int64 size = 0;
    unsigned char *bytes = sqlite3_serialize(m_db.get(), "main", &size, SQLITE_SERIALIZE_NOCOPY);
    if (!bytes)
        return; // the queries run when asked
    const bool readOnly = sqlite3_db_readonly(m_db.get(), "main") == 1;
    for (const QString &sql : m_readAheadQueries) {
        const QString key = runKey(sql, {});
        if (m_readAhead.contains(key))
            continue;
        // A copy that never changes is shared; one still to be indexed is
        // copied, and the copy gets the indexes the query plans with.
        SqliteDb view;
        if (readOnly) {
            view = openUntrustedImage(bytes, size, SQLITE_DESERIALIZE_READONLY);
        } else if (auto *copy = static_cast<unsigned char *>(sqlite3_malloc64(sqlite3_uint64(size)))) {
            std::memcpy(copy, bytes, std::size_t(size));
            view = openUntrustedImage(copy, size, SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
            for (const QByteArray &index : codeIndexes(view.get()))
                sqlite3_exec(view.get(), index.constData(), nullptr, nullptr, nullptr);
        }
        if (view)
            m_readAhead.emplace(key, std::make_unique<ReadAhead>(std::move(view), sql, m_pool));
    }
}

QList<QByteArray> Connection::codeIndexes(sqlite3 *db)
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

QList<QByteArray> Connection::lookupIndexes(sqlite3 *db)
{
    QList<QByteArray> statements = codeIndexes(db);
    // The catalogue lists and document lists choose documents by a flag and
    // their type, detailed type and order keys: a narrow index holding just
    // those spares the engine a walk through the wide document rows.
    const QStringList narrow = {u"TypeDoc"_s, u"TypeDocDétail"_s, u"fiches"_s, u"TrieDoc"_s, u"AnnéeEdition"_s,
                                u"ExigencesHabitabilité"_s, u"ConceptionEtudes"_s, u"Réalisation"_s,
                                u"Livraison"_s, u"NiveauDoc1"_s, u"NiveauDoc2"_s, u"NiveauDoc3"_s, u"NiveauDoc4"_s,
                                u"NiveauDoca"_s, u"NiveauDocx"_s, u"MaitreOuvrage"_s, u"MaitriseOeuvre"_s,
                                u"ContrôleTechnique"_s, u"EntrepriseRealisaition"_s, u"Laboratoire"_s};
    const QStringList documentColumns = columnsIn(db, u"RTableprincip"_s);
    for (const QString &column : narrow) {
        if (!documentColumns.contains(column))
            return statements;
    }
    statements << (u"CREATE INDEX RTableprincip_choice ON RTableprincip (\""_s + narrow.join(u"\", \""_s)
                   + u"\")"_s).toUtf8();
    return statements;
}

SqliteStatement Connection::prepare(const QString &sql) const
{
    makeCopyReady();
    sqlite3_stmt *raw = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db.get(), utf8.constData(), int(utf8.size()), &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db.get())));
    }
    return SqliteStatement(raw);
}

std::shared_ptr<const Snapshot> Connection::run(const QString &sql, const QVariantList &parameters) const
{
    const QString key = runKey(sql, parameters);
    if (auto shared = m_runs.value(key).lock())
        return shared;
    std::shared_ptr<const Snapshot> snapshot;
    if (auto ahead = m_readAhead.find(key); ahead != m_readAhead.end()) {
        const std::unique_ptr<ReadAhead> taken = std::move(ahead->second);
        m_readAhead.erase(ahead);
        snapshot = taken->take();
    } else {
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
    return columnsIn(handle(), table);
}

} // namespace kelvane
