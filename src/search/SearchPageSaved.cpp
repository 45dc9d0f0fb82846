// SPDX-License-Identifier: GPL-3.0-or-later
// The criteria list filled from a saved search: kept apart from the page's
// own handlers.
#include "search/SearchPage.h"

#include <QTableWidget>

namespace kelvane {

void SearchPage::setCriteria(const QList<search::Criterion> &criteria)
{
    resetCriteriaList();
    for (const search::Criterion &criterion : criteria) {
        if (incr >= 9)
            break; // as many as the list takes by hand
        ++incr;
        StringGrid1->setRowCount(incr + 1);
        // The first row links to nothing, whatever was saved.
        setCell(incr, 0, incr == 1 ? QString() : criterion.link);
        setCell(incr, 1, criterion.field);
        setCell(incr, 2, criterion.condition);
    }
    PageControl2->setCurrentIndex(CriteriaPage);
}

} // namespace kelvane
