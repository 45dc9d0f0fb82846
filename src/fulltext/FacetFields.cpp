// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/FacetFields.h"

#include "data/DatabaseError.h"
#include "data/TableColumns.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace kelvane::fulltext {

namespace {

using Column = TableColumns::Column;
using Kind = TableColumns::Kind;

const TableColumns::Table &requireTable(const TableColumns &columns, const QString &name)
{
    const TableColumns::Table *table = columns.table(name);
    if (!table)
        throw DatabaseError(u"La table « %1 » est absente de la base de données."_s.arg(name));
    return *table;
}

const Column &requireColumn(const TableColumns::Table &table, const QString &tableName, const QString &name)
{
    const Column *column = table.column(name);
    if (!column)
        throw DatabaseError(u"La colonne « %1.%2 » est absente de la base de données."_s.arg(tableName, name));
    return *column;
}

// A code or a label as text; the lookup compares codes as the join does.
QString text(const Column &column, int row)
{
    if (column.isNull(row))
        return {};
    switch (column.kind) {
    case Kind::Text:
    case Kind::DateTime:
        return QString::fromUtf8(column.textAt(row));
    case Kind::Integer:
        return QString::number(column.integer(row));
    case Kind::Boolean:
    case Kind::Other:
        break;
    }
    return {};
}

// A year of edition as a number, whatever the column's kind; anything that
// cannot be a year of a document counts as none.
int year(const Column &column, int row)
{
    if (column.isNull(row))
        return 0;
    qint64 value = 0;
    if (column.kind == Kind::Integer) {
        value = column.integer(row);
    } else if (column.kind == Kind::Text) {
        bool ok = false;
        value = QString::fromUtf8(column.textAt(row)).trimmed().toLongLong(&ok);
        if (!ok)
            return 0;
    }
    return value >= 1000 && value <= 9999 ? int(value) : 0;
}

} // namespace

QList<FacetFields> readFacetFields(const TableColumns &columns)
{
    static const QString documentsName = u"RTableprincip"_s, naturesName = u"RNatureDoc"_s;
    const TableColumns::Table &natures = requireTable(columns, naturesName);
    const Column &natureCode = requireColumn(natures, naturesName, u"codeNatureDoc"_s);
    const Column &natureLabel = requireColumn(natures, naturesName, u"NatureDoc"_s);
    QHash<QString, QString> labels;
    for (int row = 0; row < natures.rowCount; ++row) {
        const QString code = text(natureCode, row);
        // A code given twice keeps its first label.
        if (!code.isNull() && !labels.contains(code))
            labels.insert(code, text(natureLabel, row).trimmed());
    }

    const TableColumns::Table &documents = requireTable(columns, documentsName);
    const Column &nature = requireColumn(documents, documentsName, u"NatureDoc"_s);
    const Column &edition = requireColumn(documents, documentsName, u"AnnéeEdition"_s);
    QList<FacetFields> list;
    list.reserve(documents.rowCount);
    for (int row = 0; row < documents.rowCount; ++row)
        list.append({labels.value(text(nature, row)), year(edition, row)});
    return list;
}

} // namespace kelvane::fulltext
