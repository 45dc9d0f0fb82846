// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/ResultFacets.h"

#include "data/Folding.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kelvane::fulltext {

ResultFacets::ResultFacets(QList<FacetFields> fields) : m_fields(std::move(fields)) { }

void ResultFacets::setResults(QList<int> documents)
{
    m_results = std::move(documents);
}

void ResultFacets::toggle(Facet facet, const QString &key)
{
    std::optional<QString> &chosen = m_chosen[index(facet)];
    // An empty optional never equals key, so the first toggle chooses it and a second toggle of
    // the same key clears it.
    if (chosen == key)
        chosen.reset();
    else
        chosen = key;
}

void ResultFacets::clearChoices()
{
    m_chosen = {};
}

QString ResultFacets::keyOf(Facet facet, int document) const
{
    // A document outside the fields gets the empty key, the same as an unknown value.
    if (document < 0 || document >= m_fields.size())
        return {};
    const FacetFields &fields = m_fields.at(document);
    if (facet == Facet::Nature)
        return fields.nature;
    // The decade's first year, e.g. 1987 - 7 → "1980"; a year of 0 or less gives the empty,
    // unknown key.
    return fields.year > 0 ? QString::number(fields.year - fields.year % 10) : QString();
}

QString ResultFacets::labelOf(Facet facet, const QString &key)
{
    if (facet == Facet::Nature)
        return key.isEmpty() ? u"Sans nature"_s : key;
    if (key.isEmpty())
        return u"Année inconnue"_s;
    // Key "1980" reads "1980–1989".
    return u"%1–%2"_s.arg(key, QString::number(key.toInt() + 9));
}

QString ResultFacets::name(Facet facet)
{
    return facet == Facet::Nature ? u"Nature"_s : u"Édition"_s;
}

bool ResultFacets::keeps(int document, Facet except) const
{
    for (const Facet facet : facets) {
        const std::optional<QString> &chosen = m_chosen[index(facet)];
        // The facet named by except is skipped, so only the other facet's choice can drop the
        // document.
        if (facet != except && chosen && keyOf(facet, document) != *chosen)
            return false;
    }
    return true;
}

QList<int> ResultFacets::narrowed() const
{
    QList<int> positions;
    for (qsizetype i = 0; i < m_results.size(); ++i) {
        const int document = m_results.at(i);
        // Excepting each facet in turn checks the other's choice, so both choices are applied;
        // positions in m_results are kept, not document indexes.
        if (keeps(document, Facet::Nature) && keeps(document, Facet::Decade))
            positions.append(int(i));
    }
    return positions;
}

QList<ResultFacets::Value> ResultFacets::values(Facet facet) const
{
    QHash<QString, int> counts;
    for (const int document : m_results) {
        // Counting with this facet's own choice ignored gives each value the number of documents
        // that choosing it would keep.
        if (keeps(document, facet))
            ++counts[keyOf(facet, document)];
    }
    const std::optional<QString> &chosen = m_chosen[index(facet)];
    // A chosen value that no result holds is still listed, at count 0, so it can be unchosen.
    if (chosen && !counts.contains(*chosen))
        counts.insert(*chosen, 0);
    QList<Value> list;
    list.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        list.append({it.key(), labelOf(facet, it.key()), it.value(), chosen == it.key()});
    // The unknown value last in both facets; then natures by count, ties by
    // label, and decades from the most recent.
    std::sort(list.begin(), list.end(), [facet](const Value &a, const Value &b) {
        // A non-empty key comes before an empty one.
        if (a.key.isEmpty() != b.key.isEmpty())
            return b.key.isEmpty();
        if (facet == Facet::Decade)
            return a.key.toInt() > b.key.toInt();
        if (a.count != b.count)
            return a.count > b.count;
        const int folded = foldForMatching(a.label).compare(foldForMatching(b.label));
        // Raw labels break ties between labels that fold alike, which keeps the order total.
        return folded != 0 ? folded < 0 : a.label < b.label;
    });
    return list;
}

} // namespace kelvane::fulltext
