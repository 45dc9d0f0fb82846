// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/ListSelections.h"

#include "data/Connection.h"
#include "data/DocumentSql.h"

using namespace Qt::StringLiterals;

namespace kelvane {

namespace {

std::vector<std::vector<qint64>> selectedByQuery(const Connection &connection, const QStringList &flags)
{
    QStringList conditions;
    for (const QString &flag : flags)
        conditions << listCondition(flag);
    const auto all = connection.run(DocumentSql::selectionsInOneRun(conditions), {});
    std::vector<std::vector<qint64>> selections(std::size_t(flags.size()));
    for (int column = 1; column <= int(conditions.size()); ++column) {
        // As WHERE tests it: picked where neither null nor zero. A column of
        // nothing but nulls holds no integers and picks nothing.
        if (all->kind(column) != FieldKind::Integer)
            continue;
        for (int row = 0; row < all->rowCount(); ++row) {
            if (!all->isNull(row, column) && all->integer(row, column) != 0)
                selections[std::size_t(column - 1)].push_back(all->integer(row, 0));
        }
    }
    return selections;
}

} // namespace

QString listCondition(const QString &flag)
{
    return flag.isEmpty() ? DocumentSql::dataSheetCondition() : DocumentSql::documentListCondition(flag);
}

std::vector<std::shared_ptr<const Snapshot>> listSelections(const Connection &connection, const QStringList &flags,
                                                            RowsSource source)
{
    std::optional<std::vector<std::vector<qint64>>> rowids;
    if (source == RowsSource::Columns)
        rowids = DocumentsFromColumns::listSelections(connection.columns(), flags);
    if (!rowids)
        rowids = selectedByQuery(connection, flags);
    std::vector<std::shared_ptr<const Snapshot>> selections;
    for (std::vector<qint64> &picked : *rowids)
        selections.push_back(Snapshot::fromIntegers(u"rowid"_s, std::move(picked)));
    return selections;
}

} // namespace kelvane
