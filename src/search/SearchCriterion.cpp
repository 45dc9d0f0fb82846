// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SearchCriterion.h"

using namespace Qt::StringLiterals;

namespace kelvane::search {

CriterionKind kindOf(const Criterion &criterion)
{
    if (criterion.field == u"AnnéeEdition"_s)
        return CriterionKind::YearRange;
    if (criterion.field == u"IntituléDoc"_s)
        return CriterionKind::Title;
    if (criterion.typechamp == u"bit"_s)
        return CriterionKind::Flag;
    if (criterion.field == u"NatureDoc"_s || criterion.field == u"TypeDoc"_s
        || criterion.field == u"TypeDocDétail"_s)
        return CriterionKind::List;
    return CriterionKind::Containment;
}

} // namespace kelvane::search
