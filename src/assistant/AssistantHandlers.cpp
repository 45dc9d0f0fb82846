// SPDX-License-Identifier: GPL-3.0-or-later
// What the assistant's hot spots, thumbnails and results list do.
#include "assistant/AssistantPage.h"

#include "assistant/HotSpots.h"
#include "assistant/RubricSearch.h"
#include "data/DatabaseError.h"
#include "data/DataModule.h"
#include "data/Dataset.h"
#include "grid/DBPersoGrid.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ShowDocument.h"

#include <QHeaderView>
#include <QStackedWidget>

using namespace Qt::StringLiterals;

namespace kelvane {
namespace {

// The results column whose cells open the document: the one standing in
// this place, wherever the user dragged the columns.
const int LinkPlace = 6;

} // namespace

void AssistantPage::LancerRechAssistantGraph(const QString &AssGraphRub)
{
    if (!m_module)
        return;
    try {
        const assistant::RubricSearch search(m_module->ConnexionBD().columnsOf(u"RTableprincip"_s));
        search.run(*m_module->GQuery, *m_module->GQueryCount, AssGraphRub);
    } catch (const DatabaseError &error) {
        showErrorBox(window(), error.text());
        return;
    }
    // Last: a failed search leaves the picture where the user clicked.
    PageControlAssGrp->setCurrentIndex(assistant::ResultsPage);
}

void AssistantPage::hotSpotClick(const QString &name)
{
    const assistant::HotSpot *spot = assistant::hotSpot(name);
    if (!spot)
        return;
    if (spot->rubric.isEmpty())
        PageControlAssGrp->setCurrentIndex(spot->target);
    else
        LancerRechAssistantGraph(spot->rubric);
}

void AssistantPage::Puce1Click() { hotSpotClick(u"Puce1"_s); }
void AssistantPage::Puce2Click() { hotSpotClick(u"Puce2"_s); }
void AssistantPage::Puce3Click() { hotSpotClick(u"Puce3"_s); }
void AssistantPage::Puce4Click() { hotSpotClick(u"Puce4"_s); }
void AssistantPage::Puce21Click() { hotSpotClick(u"Puce21"_s); }
void AssistantPage::Puce22Click() { hotSpotClick(u"Puce22"_s); }
void AssistantPage::Puce23Click() { hotSpotClick(u"Puce23"_s); }
void AssistantPage::Puce30Click() { hotSpotClick(u"Puce30"_s); }
void AssistantPage::Puce31Click() { hotSpotClick(u"Puce31"_s); }
void AssistantPage::Puce36Click() { hotSpotClick(u"Puce36"_s); }
void AssistantPage::Puce37Click() { hotSpotClick(u"Puce37"_s); }
void AssistantPage::Puce38Click() { hotSpotClick(u"Puce38"_s); }
void AssistantPage::Puce39Click() { hotSpotClick(u"Puce39"_s); }
void AssistantPage::Puce41Click() { hotSpotClick(u"Puce41"_s); }
void AssistantPage::Puce51Click() { hotSpotClick(u"Puce51"_s); }
void AssistantPage::Puce52Click() { hotSpotClick(u"Puce52"_s); }
void AssistantPage::Puce53Click() { hotSpotClick(u"Puce53"_s); }
void AssistantPage::Puce54Click() { hotSpotClick(u"Puce54"_s); }
void AssistantPage::Puce55Click() { hotSpotClick(u"Puce55"_s); }
void AssistantPage::Puce61Click() { hotSpotClick(u"Puce61"_s); }
void AssistantPage::Puce62Click() { hotSpotClick(u"Puce62"_s); }
void AssistantPage::Puce63Click() { hotSpotClick(u"Puce63"_s); }
void AssistantPage::Puce64Click() { hotSpotClick(u"Puce64"_s); }
void AssistantPage::Puce65Click() { hotSpotClick(u"Puce65"_s); }
void AssistantPage::Puce66Click() { hotSpotClick(u"Puce66"_s); }
void AssistantPage::Puce67Click() { hotSpotClick(u"Puce67"_s); }
void AssistantPage::Puce68Click() { hotSpotClick(u"Puce68"_s); }

// No thumbnail leads to the results page.
void AssistantPage::Image7Click() { PageControlAssGrp->setCurrentIndex(assistant::GeneralPage); }
void AssistantPage::Image12Click() { PageControlAssGrp->setCurrentIndex(assistant::RealisationPage); }
void AssistantPage::Image13Click() { PageControlAssGrp->setCurrentIndex(assistant::EtancheitePage); }
void AssistantPage::Image8Click() { PageControlAssGrp->setCurrentIndex(assistant::CesPage); }
void AssistantPage::Image17Click() { PageControlAssGrp->setCurrentIndex(assistant::CetPage); }
void AssistantPage::Image6Click() { PageControlAssGrp->setCurrentIndex(assistant::MateriauxPage); }

void AssistantPage::Label14Click() { PageControlAssGrp->setCurrentIndex(assistant::RealisationPage); }

void AssistantPage::PersoDBGrid4CellClick(int column)
{
    if (PersoDBGrid4->horizontalHeader()->visualIndex(column) != LinkPlace)
        return;
    const Dataset *results = PersoDBGrid4->dataSet();
    if (!results || !results->isOpen() || results->isEmpty())
        return;
    const QString link = results->asString(u"LienDoc"_s);
    if (link.isEmpty())
        return;
    showDocumentLink(link, window(), u" accès réseau non autorisé ou fichier inexistant"_s);
}

} // namespace kelvane
