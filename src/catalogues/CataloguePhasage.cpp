#include "data/DataModule.h"

#include "catalogues/ShownDocuments.h"
#include "catalogues/TreeRecord.h"
#include "data/UsedTypeLists.h"

using namespace Qt::StringLiterals;

namespace kelvane {

// Phases, then the types and detailed types that have documents of the
// phase, then the documents under their building-part categories. The type
// and detail lists follow each other and the document list through their
// master/detail links; nothing here positions an inner list.
void TdmR::cataloguePhasage1niv()
{
    const std::pair<QString, Dataset *> phases[] = {
        {u"ExigencesHabitabilité"_s, StprincipEx},
        {u"ConceptionEtudes"_s, StprincipCE},
        {u"Réalisation"_s, StprincipRE},
        {u"Livraison"_s, StprincipLv},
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
    const UsedTypeLists used(m_connection, phaseColumns);
    const QString typeColumns = u"RTypeDoc.codeTypeDoc, RTypeDoc.TypeDoc, RTypeDoc.LienNatureDoc, TrieTypeDoc"_s;
    const QString detailColumns = u"RTypeDocDétail.codeTypeDocDétail, RTypeDocDétail.TypeDocDétail, "
                                  "RTypeDocDétail.lienTypeDoc, TrieTypeDocDétail"_s;
    const QString detailGroups = u" RTypeDocDétail.codeTypeDocDétail, RTypeDocDétail.TypeDocDétail, "
                                 "RTypeDocDétail.lienTypeDoc, TrieTypeDocDétail"_s;
    ShownDocuments shown;
    while (!SChapitres->eof()) {
        const QString column = SChapitres->asString(u"nomchamp"_s);
        Dataset *documents = nullptr;
        for (const auto &[name, list] : phases) {
            if (name == column)
                documents = list;
        }
        // A chapter that names no phase column adds nothing.
        if (documents) {
            STypeDoc->close();
            STypeDocDetail->close();
            STypeDoc->setRows(used.types(column, typeColumns, typeColumns, u"TrieTypeDoc"_s));
            STypeDocDetail->setRows(used.detailedTypes(column, detailColumns, detailGroups, u"TrieTypeDocDétail"_s));
            STypeDoc->open();
            STypeDocDetail->open();
            documents->close();
            documents->open();
            const TreeNode phaseNode = tree->append(NoNode, SChapitres->asString(u"LibelleChamps"_s));
            while (!STypeDoc->eof()) {
                const TreeNode typeNode = tree->append(phaseNode, STypeDoc->asString(u"TypeDoc"_s));
                while (!STypeDocDetail->eof()) {
                    const TreeNode detailNode = tree->append(typeNode, STypeDocDetail->asString(u"TypeDocDétail"_s));
                    insertNiveau(documents, detailNode, tree, shown);
                    STypeDocDetail->next();
                }
                STypeDoc->next();
            }
        }
        SChapitres->next();
    }
    keepBuiltTree(StartupCache::TreePhasage, recorder.record());
}

} // namespace kelvane
