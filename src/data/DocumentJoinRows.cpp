// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/DocumentJoinRows.h"

#include "data/DatabaseError.h"

using namespace Qt::StringLiterals;

namespace kelvane::DocumentJoinRows {

std::shared_ptr<const Snapshot> inFileOrder(const Snapshot &projection)
{
    // The rowid is the projection's last column.
    const int rowid = projection.columnCount() - 1;
    std::vector<qint64> rowids(std::size_t(projection.rowCount()));
    for (int row = 0; row < projection.rowCount(); ++row)
        rowids[std::size_t(row)] = projection.integer(row, rowid);
    return Snapshot::fromIntegers(u"rowid"_s, std::move(rowids));
}

std::shared_ptr<const Snapshot> count(const Snapshot &projection)
{
    // count(CodeDoc): the rows where the code is not null.
    qint64 counted = 0;
    for (int row = 0; row < projection.rowCount(); ++row)
        counted += projection.isNull(row, 0) ? 0 : 1;
    return Snapshot::fromIntegers(u"nombreEnr"_s, {counted});
}

std::shared_ptr<const Snapshot> count(const DatasetRows &results)
{
    // count(CodeDoc): the rows whose document has a code.
    int code = -1;
    for (int f = 0; f < results.fieldCount() && code < 0; ++f) {
        if (results.field(f).name == u"CodeDoc"_s)
            code = results.field(f).column;
    }
    if (code < 0)
        throw DatabaseError(u"La liste des résultats n'a pas de champ « CodeDoc »."_s);
    const Snapshot &rows = results.snapshot();
    qint64 counted = 0;
    for (int row = 0; row < results.rowCount(); ++row)
        counted += rows.isNull(results.snapshotRow(row), code) ? 0 : 1;
    return Snapshot::fromIntegers(u"nombreEnr"_s, {counted});
}

} // namespace kelvane::DocumentJoinRows
