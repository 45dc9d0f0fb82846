#include "ListSelections.h"

#include "Connection.h"
#include "DocumentSql.h"

using namespace Qt::StringLiterals;

namespace kelvane {

std::vector<std::shared_ptr<const Snapshot>> listSelections(const Connection &connection,
                                                            const QStringList &conditions)
{
    const auto all = connection.run(DocumentSql::selectionsInOneRun(conditions), {});
    std::vector<std::shared_ptr<const Snapshot>> selections;
    for (int column = 1; column <= int(conditions.size()); ++column) {
        std::vector<qint64> rowids;
        // As WHERE tests it: picked where neither null nor zero. A column of
        // nothing but nulls holds no integers and picks nothing.
        if (all->kind(column) == FieldKind::Integer) {
            for (int row = 0; row < all->rowCount(); ++row) {
                if (!all->isNull(row, column) && all->integer(row, column) != 0)
                    rowids.push_back(all->integer(row, 0));
            }
        }
        selections.push_back(Snapshot::fromIntegers(u"rowid"_s, std::move(rowids)));
    }
    return selections;
}

} // namespace kelvane
