// SPDX-License-Identifier: GPL-3.0-or-later
#include "assistant/HotSpots.h"

using namespace Qt::StringLiterals;

namespace kelvane::assistant {

const QList<HotSpot> &hotSpots()
{
    // Placed so that each bullet lies on its thing once the picture is
    // scaled to fit its page; the column names are the database's own
    // spellings.
    static const QList<HotSpot> all = {
        {u"Puce1"_s, GeneralPage, {672, 176}, u"Superstructure"_s, u"PrSuperstr"_s},
        {u"Puce2"_s, GeneralPage, {368, 216}, u"Façade"_s, u"PrNFacade"_s},
        {u"Puce3"_s, GeneralPage, {568, 360}, u"Infrastructure"_s, u"PrInfrastr"_s},
        {u"Puce4"_s, GeneralPage, {345, 369}, u"Sol"_s, u"PrSol"_s},
        {u"Puce31"_s, RealisationPage, {512, 216}, u"Maçonnerie"_s, u"PrNElementMaconnerie"_s},
        {u"Puce36"_s, RealisationPage, {615, 216}, u"Plancher"_s, u"PrNPlanchet"_s},
        {u"Puce37"_s, RealisationPage, {693, 64}, u"Tuile"_s, u"PrNTuile"_s},
        {u"Puce30"_s, RealisationPage, {308, 292}, u"Matériaux"_s, {}, MateriauxPage},
        {u"Puce41"_s, EtancheitePage, {406, 28}, u"Etanchéité"_s, u"PrEtancheite"_s},
        {u"Puce21"_s, CesPage, {573, 176}, u"Revêtement de sol"_s, u"PrNCarreauEtDalle"_s},
        {u"Puce22"_s, CesPage, {356, 206}, u"Platre"_s, u"PrNPlatre"_s},
        {u"Puce23"_s, CesPage, {767, 210}, u"Chaux"_s, u"PrNChaux"_s},
        {u"Puce38"_s, CesPage, {488, 356}, u"Quincaillerie"_s, u"PrNQuincaillerie"_s},
        {u"Puce39"_s, CesPage, {664, 157}, u"Menuiserie"_s, u"PrNMensuiserie"_s},
        {u"Puce52"_s, CetPage, {608, 24}, u"Produits Spéciaux"_s, u"PrNProduitSpeciaux"_s},
        {u"Puce51"_s, CetPage, {392, 176}, u"Isolation Acoustique"_s, u"PrNIsolationAcoustique"_s},
        {u"Puce53"_s, CetPage, {592, 88}, u"Isolation Thermique"_s, u"PrNIsolationThermique"_s},
        {u"Puce54"_s, CetPage, {711, 272}, u"Installation Sanitaire"_s, u"PrNInstSanitaire"_s},
        {u"Puce55"_s, CetPage, {784, 368}, u"Installation électrique"_s, u"PrNInstElectrique"_s},
        {u"Puce62"_s, MateriauxPage, {784, 238}, u"Granulat"_s, u"PrNGranulat"_s},
        {u"Puce63"_s, MateriauxPage, {525, 353}, u"Ciment"_s, u"PrNCiment"_s},
        {u"Puce68"_s, MateriauxPage, {762, 70}, u"Adjuvant"_s, u"PrNAdjuvant"_s},
        {u"Puce61"_s, MateriauxPage, {762, 365}, u"Béton"_s, u"PrNBeton"_s},
        {u"Puce67"_s, MateriauxPage, {404, 134}, u"Brique"_s, u"PrNBrique"_s},
        {u"Puce65"_s, MateriauxPage, {364, 246}, u"Entrevous"_s, u"PrNEntrevous"_s},
        {u"Puce66"_s, MateriauxPage, {584, 206}, u"Acier"_s, u"PrAcier"_s},
        {u"Puce64"_s, MateriauxPage, {364, 353}, u"Liant Hydraulique"_s, u"PrNLyantHydraulique"_s},
    };
    return all;
}

const HotSpot *hotSpot(const QString &name)
{
    for (const HotSpot &spot : hotSpots()) {
        if (spot.name == name)
            return &spot;
    }
    return nullptr;
}

QStringList rubricColumns()
{
    QStringList columns;
    for (const HotSpot &spot : hotSpots()) {
        if (!spot.rubric.isEmpty())
            columns << spot.rubric;
    }
    return columns;
}

} // namespace kelvane::assistant
