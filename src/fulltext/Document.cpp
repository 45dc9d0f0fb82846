#include "Document.h"

#include "DatabaseError.h"
#include "Sqlite.h"

using namespace Qt::StringLiterals;

namespace kelvane::fulltext {

namespace {

QString text(sqlite3_stmt *statement, int column)
{
    const auto *data = static_cast<const char16_t *>(sqlite3_column_text16(statement, column));
    if (!data)
        return {};
    return QString::fromUtf16(data, sqlite3_column_bytes16(statement, column) / 2);
}

} // namespace

QList<Document> readDocuments(sqlite3 *db)
{
    static const char sql[] = "SELECT \"CodeDoc\", \"Réfdoc\", \"IntituléDoc\", \"ComplIntituleDoc\", "
                              "\"MotCles1\", \"MotCles2\", \"LienDoc\" FROM \"RTableprincip\" ORDER BY rowid";
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    const SqliteStatement statement(raw);
    QList<Document> documents;
    int step;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        documents.append({text(raw, 0), text(raw, 1), text(raw, 2), text(raw, 3), text(raw, 4), text(raw, 5),
                          text(raw, 6)});
    }
    if (step != SQLITE_DONE)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    return documents;
}

} // namespace kelvane::fulltext
