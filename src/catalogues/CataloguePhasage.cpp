// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogues/CatalogueBuilder.h"

#include "data/DataModule.h"

using namespace Qt::StringLiterals;

namespace kelvane {

// Phases, then the types and detailed types that have documents of the
// phase, then the documents under their building-part categories.
void CatalogueBuilder::cataloguePhasage1niv()
{
    const std::pair<QString, Dataset *> phases[] = {
        {u"ExigencesHabitabilité"_s, m_module.StprincipEx},
        {u"ConceptionEtudes"_s, m_module.StprincipCE},
        {u"Réalisation"_s, m_module.StprincipRE},
        {u"Livraison"_s, m_module.StprincipLv},
    };
    buildChapterTree({
        .section = StartupCache::TreePhasage,
        .tree = m_treePhasage,
        .chapters = m_module.SChapitres,
        .lists = phases,
        .types = m_module.STypeDoc,
        .details = m_module.STypeDocDetail,
        .typeColumns = u"RTypeDoc.codeTypeDoc, RTypeDoc.TypeDoc, RTypeDoc.LienNatureDoc, TrieTypeDoc"_s,
        .detailColumns = u"RTypeDocDétail.codeTypeDocDétail, RTypeDocDétail.TypeDocDétail, "
                         "RTypeDocDétail.lienTypeDoc, TrieTypeDocDétail"_s,
        .hanging = Hanging::UnderBuildingParts,
    });
}

} // namespace kelvane
