// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fulltext/FacetFields.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace kelvane::fulltext {

// The facets of a list of documents found: how many are of each nature and
// of each decade of edition, and the list narrowed to the values chosen.
// At most one value is chosen per facet; choosing it again widens the list
// back. The counts of a facet are taken over the list as the other facet
// narrows it, so that its other values tell what choosing them would give.
class ResultFacets {
public:
    enum class Facet { Nature, Decade };
    static constexpr std::array<Facet, 2> facets = {Facet::Nature, Facet::Decade};

    struct Value {
        QString key;   // what choose() takes: the nature's label, the decade's first year; empty when unknown
        QString label; // as shown
        int count = 0;
        bool chosen = false;

        friend bool operator==(const Value &, const Value &) = default;
    };

    // fields: per document, as readFacetFields() gives them.
    explicit ResultFacets(QList<FacetFields> fields = {});

    // The documents found (indexes into the fields), in their order. The
    // choices stay.
    void setResults(QList<int> documents);
    const QList<int> &results() const { return m_results; }

    // Chooses key of facet, or drops it when it was chosen already; another
    // value of the same facet gives way.
    void toggle(Facet facet, const QString &key);
    void clearChoices();
    bool hasChoice(Facet facet) const { return m_chosen[index(facet)].has_value(); }
    bool hasChoices() const { return hasChoice(Facet::Nature) || hasChoice(Facet::Decade); }

    // Positions in results() of the documents every choice keeps, in order.
    QList<int> narrowed() const;

    // The values of facet among the results: natures by count, decades the
    // most recent first, the unknown one last; a chosen value is always there.
    QList<Value> values(Facet facet) const;

    // The facet's key of a document, its label, and the facet's own name.
    QString keyOf(Facet facet, int document) const;
    static QString labelOf(Facet facet, const QString &key);
    static QString name(Facet facet);

private:
    static std::size_t index(Facet facet) { return facet == Facet::Nature ? 0 : 1; }
    bool keeps(int document, Facet except) const;

    QList<FacetFields> m_fields;
    QList<int> m_results;
    std::array<std::optional<QString>, 2> m_chosen;
};

} // namespace kelvane::fulltext
