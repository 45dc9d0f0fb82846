// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/UsedTypeLists.h"

#include "data/Connection.h"
#include "data/DatabaseError.h"

using namespace Qt::StringLiterals;

namespace kelvane {

UsedTypeLists::UsedTypeLists(const Connection &connection, const QStringList &flagColumns, RowsSource source)
    : m_connection(connection), m_flags(flagColumns), m_types(std::size_t(flagColumns.size())),
      m_details(std::size_t(flagColumns.size()))
{
    if (source == RowsSource::Columns) {
        if (auto used = DocumentsFromColumns::usedCodes(connection.columns(), flagColumns, *connection.pool())) {
            m_types = std::move(used->types);
            m_details = std::move(used->details);
            return;
        }
    }
    // One row per pair of codes, each flag's condition true when any of its
    // documents meets it: the condition is the lists' own, so the engine
    // decides what "true" is exactly as the join would.
    QString sql = u"SELECT RTableprincip.TypeDoc, RTableprincip.TypeDocDétail"_s;
    for (const QString &flag : flagColumns)
        sql += u", max((RTableprincip."_s + flag + u")=true)"_s;
    sql += u" FROM RTableprincip GROUP BY RTableprincip.TypeDoc, RTableprincip.TypeDocDétail"_s;
    const std::shared_ptr<const Snapshot> pairs = m_connection.run(sql, {});
    for (int row = 0; row < pairs->rowCount(); ++row) {
        for (int f = 0; f < int(flagColumns.size()); ++f) {
            const int column = 2 + f;
            if (pairs->isNull(row, column) || pairs->kind(column) != FieldKind::Integer
                || pairs->integer(row, column) != 1)
                continue;
            // Equal texts have equal pool ids, and a null code joins nothing.
            if (!pairs->isNull(row, 0))
                m_types[std::size_t(f)].insert(pairs->textId(row, 0));
            if (!pairs->isNull(row, 1))
                m_details[std::size_t(f)].insert(pairs->textId(row, 1));
        }
    }
}

std::shared_ptr<const Snapshot> UsedTypeLists::types(const QString &flagColumn, const QString &columns,
                                                     const QString &groupBy, const QString &orderBy) const
{
    return list(u"RTypeDoc"_s, u"codeTypeDoc"_s, m_types, flagColumn, columns, groupBy, orderBy);
}

std::shared_ptr<const Snapshot> UsedTypeLists::detailedTypes(const QString &flagColumn, const QString &columns,
                                                             const QString &groupBy, const QString &orderBy) const
{
    return list(u"RTypeDocDétail"_s, u"codeTypeDocDétail"_s, m_details, flagColumn, columns, groupBy, orderBy);
}

std::shared_ptr<const Snapshot> UsedTypeLists::list(const QString &table, const QString &codeColumn,
                                                    const UsedCodes &used, const QString &flagColumn,
                                                    const QString &columns, const QString &groupBy,
                                                    const QString &orderBy) const
{
    const qsizetype flag = m_flags.indexOf(flagColumn);
    if (flag < 0)
        throw DatabaseError(u"« %1 » n'est pas un indicateur de ce catalogue."_s.arg(flagColumn));
    const std::unordered_set<std::uint32_t> &codes = used[std::size_t(flag)];

    // The lookup rows a document of the flag joins. The text of the code
    // column is kept as the file has it, so pool ids compare as the join does.
    const std::shared_ptr<const Snapshot> lookup =
        m_connection.run(u"SELECT %1.rowid, %1.%2 FROM %1"_s.arg(table, codeColumn), {});
    QStringList rowids;
    for (int row = 0; row < lookup->rowCount(); ++row) {
        if (!lookup->isNull(row, 1) && codes.contains(lookup->textId(row, 1)))
            rowids << QString::number(lookup->integer(row, 0));
    }
    // The grouping and order are the engine's, on the same rows: groups come
    // out in the order of their key and the sort keeps that order among ties,
    // whatever order the rows went in.
    return m_connection.run(u"SELECT %1 FROM %2 WHERE %2.rowid IN (%3) GROUP BY %4 ORDER BY %5"_s.arg(
                                columns, table, rowids.join(u", "_s), groupBy, orderBy),
                            {});
}

} // namespace kelvane
