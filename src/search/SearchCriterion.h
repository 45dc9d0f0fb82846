// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace kelvane::search {

// One row of the criteria list: how it links to the rows above ("ET",
// "OU"; ignored on the first row), the RTableprincip column it tests, the
// condition text as the list shows it, and the field's catalogue kind
// (typechamp: "txt", "typ", "bit", "dat").
struct Criterion {
    QString link;
    QString field;
    QString condition;
    QString typechamp;
};

// How a criterion is turned into a condition, recognised in this order:
// by field name (year range, title), by catalogue kind (flag), by field
// name (the three coded lists), anything else a containment test.
enum class CriterionKind { YearRange, Title, Flag, List, Containment };

CriterionKind kindOf(const Criterion &criterion);

} // namespace kelvane::search
