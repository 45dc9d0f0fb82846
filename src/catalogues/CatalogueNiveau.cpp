// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogues/CatalogueBuilder.h"

#include "data/DataModule.h"

using namespace Qt::StringLiterals;

namespace kelvane {

// Documentary levels, then types, detailed types and their documents, each
// document hung directly under its detailed type.
void CatalogueBuilder::CatalogueNiveau1niv()
{
    const std::pair<QString, Dataset *> levels[] = {
        {u"NiveauDoc1"_s, m_module.NtprincipNv1}, {u"NiveauDoc2"_s, m_module.NtprincipNv2},
        {u"NiveauDoc3"_s, m_module.NtprincipNv3}, {u"NiveauDoc4"_s, m_module.NtprincipNv4},
        {u"NiveauDoca"_s, m_module.NtprincipNva}, {u"NiveauDocx"_s, m_module.NtprincipNvX},
    };
    buildChapterTree({
        .section = StartupCache::TreeNiveau,
        .tree = m_treeNiveau,
        .chapters = m_module.NChapitres,
        .lists = levels,
        .types = m_module.NTypeDoc,
        .details = m_module.NTypeDocDetail,
        .typeColumns = u"RTypeDoc.codeTypeDoc, RTypeDoc.TypeDoc, RTypeDoc.LienNatureDoc, RTypeDoc.TrieTypeDoc"_s,
        .detailColumns = u"RTypeDocDétail.codeTypeDocDétail, RTypeDocDétail.TypeDocDétail, "
                         "RTypeDocDétail.LienTypeDoc, RTypeDocDétail.TrieTypeDocDétail"_s,
        .hanging = Hanging::UnderDetailedType,
    });
}

} // namespace kelvane
