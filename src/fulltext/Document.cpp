// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/Document.h"

#include "data/DatabaseError.h"
#include "data/TableColumns.h"

#include <array>

using namespace Qt::StringLiterals;

namespace kelvane::fulltext {

namespace {

// A cell as the engine would give it as text: numbers and yes/no values
// written out, Null as a null string.
QString text(const TableColumns::Column &column, int row)
{
    if (column.isNull(row))
        return {};
    switch (column.kind) {
    case TableColumns::Kind::Text:
    case TableColumns::Kind::DateTime:
        return QString::fromUtf8(column.textAt(row));
    case TableColumns::Kind::Integer:
        return QString::number(column.integer(row));
    case TableColumns::Kind::Boolean:
        return column.boolean(row) ? u"1"_s : u"0"_s;
    case TableColumns::Kind::Other:
        break;
    }
    return {};
}

} // namespace

QList<Document> readDocuments(const TableColumns &columns)
{
    static const QString table = u"RTableprincip"_s;
    static const std::array<QString, 7> names = {u"CodeDoc"_s,  u"Réfdoc"_s,   u"IntituléDoc"_s, u"ComplIntituleDoc"_s,
                                                 u"MotCles1"_s, u"MotCles2"_s, u"LienDoc"_s};
    const TableColumns::Table *documents = columns.table(table);
    if (!documents)
        throw DatabaseError(u"La table « %1 » est absente de la base de données."_s.arg(table));
    std::array<const TableColumns::Column *, 7> fields{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        fields[i] = documents->column(names[i]);
        if (!fields[i])
            throw DatabaseError(u"La colonne « %1.%2 » est absente de la base de données."_s.arg(table, names[i]));
    }
    QList<Document> list;
    list.reserve(documents->rowCount);
    for (int row = 0; row < documents->rowCount; ++row) {
        list.append({text(*fields[0], row), text(*fields[1], row), text(*fields[2], row), text(*fields[3], row),
                     text(*fields[4], row), text(*fields[5], row), text(*fields[6], row)});
    }
    return list;
}

} // namespace kelvane::fulltext
