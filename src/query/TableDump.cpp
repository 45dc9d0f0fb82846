// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/TableDump.h"

#include "data/Connection.h"
#include "data/DatabaseError.h"

#include <QStringList>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace kelvane {
namespace {

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += u"\\\\"_s; break;
        case '\t': out += u"\\t"_s; break;
        case '\n': out += u"\\n"_s; break;
        case '\r': out += u"\\r"_s; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

QString dumpTable(const Connection &connection, const QString &table)
{
    if (connection.columnsOf(table).isEmpty())
        throw DatabaseError(u"La table « %1 » est absente de la base de données."_s.arg(table));
    SqliteStatement st = connection.prepare(u"SELECT * FROM \"%1\" ORDER BY rowid"_s.arg(table));
    const int columns = sqlite3_column_count(st.get());
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names << QString::fromUtf8(sqlite3_column_name(st.get(), c));
    QString out = u"== "_s + table + u'\n' + names.join(u'\t') + u'\n';
    QStringList cells;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        cells.clear();
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st.get(), c)) {
            case SQLITE_NULL:
                cells << u"\\N"_s;
                break;
            case SQLITE_INTEGER:
                cells << QString::number(sqlite3_column_int64(st.get(), c));
                break;
            default:
                cells << escaped(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), c)),
                                                   sqlite3_column_bytes(st.get(), c)));
            }
        }
        out += cells.join(u'\t') + u'\n';
    }
    if (rc != SQLITE_DONE)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(connection.handle())));
    return out;
}

} // namespace kelvane
