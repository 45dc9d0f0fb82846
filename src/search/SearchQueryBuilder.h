// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/SearchCriterion.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kelvane::search {

// A WHERE condition over the document join, and the values bound to its
// ?1, ?2, ... placeholders. Empty condition: every document.
struct SearchFilter {
    QString where;
    QVariantList parameters;
};

// Turns a criteria list into a filter: each criterion one parenthesised
// condition, joined by AND (ET) and OR (OU); within a run of ET-linked
// criteria the cheaper tests come first. Field names are checked against the
// columns of RTableprincip, since they are the only part written into the
// SQL text; every value the user typed or chose is a bound parameter.
class SearchQueryBuilder {
public:
    // columns: the column names of RTableprincip.
    explicit SearchQueryBuilder(QStringList columns);

    // Throws DatabaseError (French text) on an unknown field, a link word
    // other than ET/OU after the first row, or a year that is not a number.
    SearchFilter build(const QList<Criterion> &criteria) const;

private:
    QString column(const QString &field) const;
    QString condition(const Criterion &criterion, QVariantList &parameters) const;

    QStringList m_columns;
};

// "Entre: 1990 et 2017" → 1990, 2017; throws DatabaseError when malformed.
struct YearRange {
    int from = 0;
    int to = 0;
};
YearRange parseYearRange(const QString &condition);
QString yearRangeText(const QString &from, const QString &to);

} // namespace kelvane::search
