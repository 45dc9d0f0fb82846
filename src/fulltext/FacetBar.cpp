// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/FacetBar.h"

#include "fulltext/FlowLayout.h"

#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kelvane {

using fulltext::ResultFacets;

namespace {

const char *const facetProperty = "facet";
const char *const keyProperty = "facetKey";

} // namespace

FacetBar::FacetBar(QWidget *parent) : QWidget(parent), m_flow(new FlowLayout(this))
{
    setObjectName(u"FacettesRapide"_s);
    setAccessibleName(u"Affiner les résultats"_s);
    m_flow->setContentsMargins(0, 0, 0, 0);
    m_flow->setSpacing(4);
    for (const ResultFacets::Facet facet : ResultFacets::facets) {
        auto *name = new QLabel(ResultFacets::name(facet) + u" :"_s, this);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        name->hide();
        m_names.append(name);
    }
    hide();
}

QToolButton *FacetBar::button(int index)
{
    while (m_buttons.size() <= index) {
        auto *made = new QToolButton(this);
        made->setCheckable(true);
        made->setToolButtonStyle(Qt::ToolButtonTextOnly);
        made->setFocusPolicy(Qt::TabFocus);
        // The click is told, the state comes back with the next facets:
        // the button does not press itself.
        connect(made, &QToolButton::clicked, this, [this, made] {
            made->setChecked(!made->isChecked());
            Q_EMIT valueClicked(ResultFacets::Facet(made->property(facetProperty).toInt()),
                                made->property(keyProperty).toString());
        });
        m_buttons.append(made);
    }
    return m_buttons.at(index);
}

void FacetBar::showFacets(const ResultFacets &facets)
{
    // The layout is filled again in the order shown; the widgets stay.
    while (QLayoutItem *item = m_flow->takeAt(0))
        delete item;
    int used = 0;
    for (std::size_t f = 0; f < ResultFacets::facets.size(); ++f) {
        const ResultFacets::Facet facet = ResultFacets::facets[f];
        const QList<ResultFacets::Value> values = facets.values(facet);
        QLabel *name = m_names.at(qsizetype(f));
        name->setVisible(!values.isEmpty());
        if (values.isEmpty())
            continue;
        m_flow->breakLine(); // a line per facet
        m_flow->addWidget(name);
        for (const ResultFacets::Value &value : values) {
            QToolButton *shown = button(used++);
            shown->setText(u"%1 (%2)"_s.arg(value.label).arg(value.count));
            shown->setChecked(value.chosen);
            // Pressed is faint in some styles: the chosen value is also bold.
            QFont font = shown->font();
            font.setBold(value.chosen);
            shown->setFont(font);
            shown->setProperty(facetProperty, int(facet));
            shown->setProperty(keyProperty, value.key);
            shown->setAccessibleName(
                u"%1 %2 : %3 document(s)"_s.arg(ResultFacets::name(facet), value.label).arg(value.count));
            shown->setToolTip(value.chosen
                                  ? u"Montrer à nouveau toutes les valeurs de « %1 »"_s.arg(ResultFacets::name(facet))
                                  : u"Ne montrer que « %1 »"_s.arg(value.label));
            m_flow->addWidget(shown);
            shown->show();
        }
    }
    for (int i = used; i < m_buttons.size(); ++i)
        m_buttons.at(i)->hide();
    m_shown = used;
    setVisible(used > 0);
    m_flow->invalidate();
    updateGeometry();
}

QList<QToolButton *> FacetBar::buttons() const
{
    return m_buttons.mid(0, m_shown);
}

} // namespace kelvane
