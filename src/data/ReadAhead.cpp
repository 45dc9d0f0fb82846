#include "ReadAhead.h"

#include "DatabaseError.h"
#include "Snapshot.h"

namespace kelvane {

ReadAhead::ReadAhead(SqliteDb view, const QString &sql, std::shared_ptr<StringPool> pool, Work work)
    : m_view(std::move(view))
{
    m_rows = std::async(std::launch::async, [db = m_view.get(), utf8 = sql.toUtf8(), pool = std::move(pool),
                                             work = std::move(work)]() -> std::shared_ptr<const Snapshot> {
        if (work) {
            if (auto rows = work())
                return rows;
        }
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &raw, nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
        }
        const SqliteStatement statement(raw);
        return Snapshot::read(statement.get(), pool);
    });
}

ReadAhead::~ReadAhead()
{
    if (m_rows.valid()) {
        // Rows nobody took (the start failed first): stop early.
        sqlite3_interrupt(m_view.get());
        m_rows.wait();
    }
}

std::shared_ptr<const Snapshot> ReadAhead::take()
{
    return m_rows.get();
}

} // namespace kelvane
