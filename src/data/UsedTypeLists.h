// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DocumentsFromColumns.h"
#include "data/Snapshot.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

namespace kelvane {

class Connection;

// The type and detailed-type lists of a catalogue: the rows of a lookup
// table whose code at least one document with a given flag uses, grouped
// and ordered as the list asks. Which codes the documents use is read once
// for all the flags of a catalogue; a list is then a query over the small
// lookup table alone, with the same grouping and order as a join with every
// document, so the same rows in the same order.
class UsedTypeLists {
public:
    // Reads which type and detailed-type codes the documents of each flag
    // use, from the tables' columns when they serve.
    UsedTypeLists(const Connection &connection, const QStringList &flagColumns,
                  RowsSource source = RowsSource::Columns);

    // The rows of "SELECT columns FROM RTypeDoc INNER JOIN RTableprincip ON
    // RTypeDoc.codeTypeDoc = RTableprincip.TypeDoc WHERE
    // (((RTableprincip.flag)=true)) GROUP BY groupBy ORDER BY orderBy".
    std::shared_ptr<const Snapshot> types(const QString &flagColumn, const QString &columns, const QString &groupBy,
                                          const QString &orderBy) const;
    // The same over RTypeDocDétail, joined on codeTypeDocDétail = RTableprincip.TypeDocDétail.
    std::shared_ptr<const Snapshot> detailedTypes(const QString &flagColumn, const QString &columns,
                                                  const QString &groupBy, const QString &orderBy) const;

private:
    // Pool ids of the codes used, one set per flag.
    using UsedCodes = std::vector<std::unordered_set<std::uint32_t>>;

    std::shared_ptr<const Snapshot> list(const QString &table, const QString &codeColumn, const UsedCodes &used,
                                         const QString &flagColumn, const QString &columns, const QString &groupBy,
                                         const QString &orderBy) const;

    const Connection &m_connection;
    QStringList m_flags;
    UsedCodes m_types;
    UsedCodes m_details;
};

} // namespace kelvane
