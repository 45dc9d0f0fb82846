// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fulltext/ResultFacets.h"

#include <QList>
#include <QWidget>

class QLabel;
class QToolButton;

namespace kelvane {

class FlowLayout;

// The facets above the quick search's list: each facet's name, then its
// values with their counts as buttons, the chosen ones pressed, going on
// to a new line when the width runs out. A click asks for the value to be
// chosen, or dropped when it was; the page decides.
class FacetBar : public QWidget {
    Q_OBJECT
public:
    explicit FacetBar(QWidget *parent = nullptr);

    // Shows the values of facets; hidden while there are none.
    void showFacets(const fulltext::ResultFacets &facets);

    // The value buttons, in the order shown.
    QList<QToolButton *> buttons() const;

Q_SIGNALS:
    void valueClicked(fulltext::ResultFacets::Facet facet, const QString &key);

private:
    QToolButton *button(int index);

    FlowLayout *m_flow;
    QList<QLabel *> m_names;        // per facet
    QList<QToolButton *> m_buttons; // kept for the next results, the unused hidden
    int m_shown = 0;
};

} // namespace kelvane
