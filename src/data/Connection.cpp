#include "Connection.h"

#include "DatabaseError.h"
#include "MdbImport.h"
#include "UnicodeLike.h"

using namespace Qt::StringLiterals;

namespace kelvane {

Connection::Connection() : m_pool(std::make_shared<StringPool>()) {}

Connection::~Connection() = default;

void Connection::open(const QString &fileName)
{
    if (m_lock.acquire(fileName) == SharedFileLock::Result::HeldForWriting)
        throw DatabaseError(u"Le fichier « %1 » est ouvert en écriture par un autre programme."_s
                                .arg(fileName));
    ImportResult imported = importJet4File(fileName);
    if (!imported.ok())
        throw DatabaseError(imported.error);
    registerUnicodeLike(imported.db.get());
    m_db = std::move(imported.db);
}

SqliteStatement Connection::prepare(const QString &sql) const
{
    if (!m_db)
        throw DatabaseError(u"La connexion à la base de données n'est pas ouverte."_s);
    sqlite3_stmt *raw = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db.get(), utf8.constData(), int(utf8.size()), &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db.get())));
    }
    return SqliteStatement(raw);
}

QStringList Connection::columnsOf(const QString &table) const
{
    QStringList names;
    SqliteStatement st = prepare(u"SELECT name FROM pragma_table_info(?1) ORDER BY cid"_s);
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(st.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st.get()) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0)));
    return names;
}

} // namespace kelvane
