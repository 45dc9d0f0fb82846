// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SearchQueryBuilder.h"

#include "data/DatabaseError.h"
#include "data/Folding.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kelvane::search {
namespace {

const QString YearPrefix = u"Entre: "_s;
const QString YearSeparator = u" et "_s;

bool plainIdentifier(const QString &name)
{
    if (name.isEmpty() || name.front().isDigit())
        return false;
    for (QChar c : name) {
        if (!c.isLetterOrNumber() && c != u'_')
            return false;
    }
    return true;
}

QString qualified(const QString &column)
{
    if (plainIdentifier(column))
        return u"RTableprincip."_s + column;
    return u"RTableprincip.\""_s + QString(column).replace(u'"', u"\"\""_s) + u'"';
}

int year(const QString &text, const QString &condition)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw DatabaseError(u"« %1 » n'est pas une année valide (critère « %2 »)."_s.arg(text, condition));
    return value;
}

// Relative cost of testing one row, for ordering the tests of a run.
int cost(CriterionKind kind)
{
    switch (kind) {
    case CriterionKind::Flag:
        return 0;
    case CriterionKind::List:
        return 1;
    case CriterionKind::YearRange:
        return 2;
    case CriterionKind::Containment:
        return 3;
    case CriterionKind::Title:
        return 4;
    }
    return 5;
}

// A text test: the value folded as the quick search folds its words, so that
// "beton" finds "Béton" and "oeuvre" finds "œuvre" here too; '%' and '_'
// stay wildcards, as the users of the criteria have always typed them.
QString containsPattern(const QString &condition)
{
    return foldForMatching(u'%' + condition + u'%');
}

QString foldedLike(const QString &column, const QString &placeholder)
{
    return u"kelvane_fold("_s + column + u") LIKE "_s + placeholder;
}

} // namespace

YearRange parseYearRange(const QString &condition)
{
    const qsizetype separator = condition.indexOf(YearSeparator, YearPrefix.size());
    if (!condition.startsWith(YearPrefix) || separator < 0)
        throw DatabaseError(u"Critère d'année invalide : « %1 » (attendu « Entre: année et année »)."_s
                                .arg(condition));
    const QString from = condition.mid(YearPrefix.size(), separator - YearPrefix.size());
    const QString to = condition.mid(separator + YearSeparator.size());
    return {year(from, condition), year(to, condition)};
}

QString yearRangeText(const QString &from, const QString &to)
{
    return YearPrefix + from + YearSeparator + to;
}

SearchQueryBuilder::SearchQueryBuilder(QStringList columns) : m_columns(std::move(columns)) {}

QString SearchQueryBuilder::column(const QString &field) const
{
    // Column names compare without regard to case, as in the database; the
    // file's own spelling goes into the query.
    for (const QString &c : m_columns) {
        if (QString::compare(c, field, Qt::CaseInsensitive) == 0)
            return qualified(c);
    }
    throw DatabaseError(u"Le champ « %1 » n'est pas une colonne de la table RTableprincip."_s.arg(field));
}

SearchFilter SearchQueryBuilder::build(const QList<Criterion> &criteria) const
{
    // The list reads as runs of ET-linked criteria separated by OU, which is
    // exactly how SQL's AND-over-OR precedence reads the conditions joined
    // in a row; no other grouping is added.
    QList<QList<const Criterion *>> runs;
    for (qsizetype i = 0; i < criteria.size(); ++i) {
        const Criterion &c = criteria[i];
        if (i == 0 || c.link == u"OU"_s)
            runs.append(QList<const Criterion *>());
        else if (c.link != u"ET"_s)
            throw DatabaseError(u"Liaison « %1 » invalide pour le critère %2 : « ET » ou « OU » attendu."_s
                                    .arg(c.link)
                                    .arg(i + 1));
        runs.last().append(&c);
    }

    SearchFilter filter;
    QStringList disjuncts;
    for (QList<const Criterion *> &run : runs) {
        // Within a run the order does not change what is found; cheap tests
        // first spare the folding LIKE most rows.
        std::stable_sort(run.begin(), run.end(), [](const Criterion *a, const Criterion *b) {
            return cost(kindOf(*a)) < cost(kindOf(*b));
        });
        QStringList conjuncts;
        for (const Criterion *c : std::as_const(run))
            conjuncts << u'(' + condition(*c, filter.parameters) + u')';
        disjuncts << conjuncts.join(u" AND "_s);
    }
    filter.where = disjuncts.join(u" OR "_s);
    return filter;
}

QString SearchQueryBuilder::condition(const Criterion &c, QVariantList &parameters) const
{
    auto bind = [&parameters](const QVariant &value) {
        parameters.append(value);
        return u'?' + QString::number(parameters.size());
    };
    switch (kindOf(c)) {
    case CriterionKind::YearRange: {
        const QString col = column(c.field);
        const YearRange range = parseYearRange(c.condition);
        const QString from = bind(range.from);
        const QString to = bind(range.to);
        return col + u" >= "_s + from + u" AND "_s + col + u" <= "_s + to;
    }
    case CriterionKind::Title: {
        const QString pattern = bind(containsPattern(c.condition));
        QStringList tests;
        for (const QString &f : {c.field, u"ComplIntituleDoc"_s, u"MotCles1"_s, u"MotCles2"_s})
            tests << foldedLike(column(f), pattern);
        return tests.join(u" OR "_s);
    }
    case CriterionKind::Flag:
        return column(c.field) + u" = true"_s;
    case CriterionKind::List:
        // A code is matched whole: code 1 must not find codes 10 or 21.
        return column(c.field) + u" = "_s + bind(c.condition);
    case CriterionKind::Containment:
        break;
    }
    return foldedLike(column(c.field), bind(containsPattern(c.condition)));
}

} // namespace kelvane::search
