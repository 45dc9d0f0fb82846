#include "catalogues/CatalogueBuilder.h"

#include "catalogues/ShownDocuments.h"
#include "catalogues/TreeRecord.h"
#include "data/DataModule.h"
#include "data/UsedTypeLists.h"

using namespace Qt::StringLiterals;

namespace kelvane {

// Phases, then the types and detailed types that have documents of the
// phase, then the documents under their building-part categories. The type
// and detail lists follow each other and the document list through their
// master/detail links; nothing here positions an inner list.
void CatalogueBuilder::cataloguePhasage1niv()
{
    const std::pair<QString, Dataset *> phases[] = {
        {u"ExigencesHabitabilité"_s, m_module.StprincipEx},
        {u"ConceptionEtudes"_s, m_module.StprincipCE},
        {u"Réalisation"_s, m_module.StprincipRE},
        {u"Livraison"_s, m_module.StprincipLv},
    };
    if (showCachedTree(StartupCache::TreePhasage, m_treePhasage))
        return;
    TreeRecorder recorder(m_treePhasage);
    TreeSink *tree = &recorder;
    tree->clear();
    // Per phase, the types and detailed types its documents use, each in
    // its sort order.
    QStringList phaseColumns;
    for (const auto &phase : phases)
        phaseColumns << phase.first;
    const UsedTypeLists used(m_module.ConnexionBD(), phaseColumns);
    const QString typeColumns = u"RTypeDoc.codeTypeDoc, RTypeDoc.TypeDoc, RTypeDoc.LienNatureDoc, TrieTypeDoc"_s;
    const QString detailColumns = u"RTypeDocDétail.codeTypeDocDétail, RTypeDocDétail.TypeDocDétail, "
                                  "RTypeDocDétail.lienTypeDoc, TrieTypeDocDétail"_s;
    const QString detailGroups = u" RTypeDocDétail.codeTypeDocDétail, RTypeDocDétail.TypeDocDétail, "
                                 "RTypeDocDétail.lienTypeDoc, TrieTypeDocDétail"_s;
    ShownDocuments shown;
    while (!m_module.SChapitres->eof()) {
        const QString column = m_module.SChapitres->asString(u"nomchamp"_s);
        Dataset *documents = nullptr;
        for (const auto &[name, list] : phases) {
            if (name == column)
                documents = list;
        }
        // A chapter that names no phase column adds nothing.
        if (documents) {
            m_module.STypeDoc->close();
            m_module.STypeDocDetail->close();
            m_module.STypeDoc->setRows(used.types(column, typeColumns, typeColumns, u"TrieTypeDoc"_s));
            m_module.STypeDocDetail->setRows(used.detailedTypes(column, detailColumns, detailGroups, u"TrieTypeDocDétail"_s));
            m_module.STypeDoc->open();
            m_module.STypeDocDetail->open();
            documents->close();
            documents->open();
            const TreeNode phaseNode = tree->append(NoNode, m_module.SChapitres->asString(u"LibelleChamps"_s));
            while (!m_module.STypeDoc->eof()) {
                const TreeNode typeNode = tree->append(phaseNode, m_module.STypeDoc->asString(u"TypeDoc"_s));
                while (!m_module.STypeDocDetail->eof()) {
                    const TreeNode detailNode = tree->append(typeNode, m_module.STypeDocDetail->asString(u"TypeDocDétail"_s));
                    insertNiveau(documents, detailNode, tree, shown);
                    m_module.STypeDocDetail->next();
                }
                m_module.STypeDoc->next();
            }
        }
        m_module.SChapitres->next();
    }
    keepBuiltTree(StartupCache::TreePhasage, recorder.record());
}

} // namespace kelvane
