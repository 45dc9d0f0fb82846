#include "catalogues/CatalogueBuilder.h"

#include "catalogues/DocumentCaption.h"
#include "catalogues/ShownDocuments.h"
#include "catalogues/TreeRecord.h"
#include "data/DataModule.h"
#include "data/UsedTypeLists.h"

using namespace Qt::StringLiterals;

namespace kelvane {

// Documentary levels, then types, detailed types and their documents, each
// document hung directly under its detailed type.
void CatalogueBuilder::CatalogueNiveau1niv()
{
    const std::pair<QString, Dataset *> levels[] = {
        {u"NiveauDoc1"_s, m_module.NtprincipNv1}, {u"NiveauDoc2"_s, m_module.NtprincipNv2}, {u"NiveauDoc3"_s, m_module.NtprincipNv3},
        {u"NiveauDoc4"_s, m_module.NtprincipNv4}, {u"NiveauDoca"_s, m_module.NtprincipNva}, {u"NiveauDocx"_s, m_module.NtprincipNvX},
    };
    if (showCachedTree(StartupCache::TreeNiveau, m_treeNiveau))
        return;
    TreeRecorder recorder(m_treeNiveau);
    TreeSink *tree = &recorder;
    tree->clear();
    // Per level, the types and detailed types its documents use, each in
    // its sort order.
    QStringList levelColumns;
    for (const auto &level : levels)
        levelColumns << level.first;
    const UsedTypeLists used(m_module.ConnexionBD(), levelColumns);
    const QString typeColumns =
        u"RTypeDoc.codeTypeDoc, RTypeDoc.TypeDoc, RTypeDoc.LienNatureDoc, RTypeDoc.TrieTypeDoc"_s;
    const QString typeGroups = u"RTypeDoc.codeTypeDoc, RTypeDoc.TypeDoc, RTypeDoc.LienNatureDoc, TrieTypeDoc"_s;
    const QString detailColumns = u"RTypeDocDétail.codeTypeDocDétail, RTypeDocDétail.TypeDocDétail, "
                                  "RTypeDocDétail.LienTypeDoc, RTypeDocDétail.TrieTypeDocDétail"_s;
    const QString detailGroups = u" RTypeDocDétail.codeTypeDocDétail, RTypeDocDétail.TypeDocDétail, "
                                 "RTypeDocDétail.lienTypeDoc, TrieTypeDocDétail"_s;
    ShownDocuments shown;
    while (!m_module.NChapitres->eof()) {
        const QString column = m_module.NChapitres->asString(u"nomchamp"_s);
        Dataset *documents = nullptr;
        for (const auto &[name, list] : levels) {
            if (name == column)
                documents = list;
        }
        // A chapter that names no level column adds nothing.
        if (documents) {
            m_module.NTypeDoc->close();
            m_module.NTypeDocDetail->close();
            m_module.NTypeDoc->setRows(used.types(column, typeColumns, typeGroups, u"TrieTypeDoc"_s));
            m_module.NTypeDocDetail->setRows(used.detailedTypes(column, detailColumns, detailGroups, u"TrieTypeDocDétail"_s));
            m_module.NTypeDoc->open();
            m_module.NTypeDocDetail->open();
            documents->close();
            documents->open();
            DocumentNodes nodes(*documents);
            const TreeNode levelNode = tree->append(NoNode, m_module.NChapitres->asString(u"LibelleChamps"_s));
            while (!m_module.NTypeDoc->eof()) {
                const TreeNode typeNode = tree->append(levelNode, m_module.NTypeDoc->asString(u"TypeDoc"_s));
                while (!m_module.NTypeDocDetail->eof()) {
                    const TreeNode detailNode = tree->append(typeNode, m_module.NTypeDocDetail->asString(u"TypeDocDétail"_s));
                    while (!documents->eof()) {
                        // A document of several levels: its caption is made once.
                        nodes.append(*tree, detailNode, shown);
                        documents->next();
                    }
                    m_module.NTypeDocDetail->next();
                }
                m_module.NTypeDoc->next();
            }
        }
        m_module.NChapitres->next();
    }
    keepBuiltTree(StartupCache::TreeNiveau, recorder.record());
}

} // namespace kelvane
