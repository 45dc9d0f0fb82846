#include "dmref.h"

#include "TreeRecord.h"

using namespace Qt::StringLiterals;

namespace kelvane {
namespace {

QString phaseFilter(const QString &column, const QString &groupBy)
{
    return u"WHERE (((RTableprincip."_s + column + u")=true)) GROUP BY "_s + groupBy;
}

} // namespace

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
    if (replayCachedTree(StartupCache::TreePhasage, m_treePhasage))
        return;
    TreeRecorder recorder(m_treePhasage);
    TreeSink *tree = &recorder;
    tree->clear();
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
            STypeDoc->setSql(u"SELECT RTypeDoc.codeTypeDoc, RTypeDoc.TypeDoc, RTypeDoc.LienNatureDoc, TrieTypeDoc  "
                             "FROM RTypeDoc INNER JOIN RTableprincip ON RTypeDoc.codeTypeDoc = RTableprincip.TypeDoc "_s
                             + phaseFilter(column, u"RTypeDoc.codeTypeDoc, RTypeDoc.TypeDoc, RTypeDoc.LienNatureDoc, "
                                                   "TrieTypeDoc"_s)
                             + u" order by TrieTypeDoc "_s);
            STypeDocDetail->setSql(
                u"SELECT RTypeDocDétail.codeTypeDocDétail, RTypeDocDétail.TypeDocDétail, RTypeDocDétail.lienTypeDoc, "
                "TrieTypeDocDétail  FROM RTypeDocDétail INNER JOIN RTableprincip ON "
                "RTypeDocDétail.codeTypeDocDétail = RTableprincip.TypeDocDétail "_s
                + phaseFilter(column, u" RTypeDocDétail.codeTypeDocDétail, RTypeDocDétail.TypeDocDétail, "
                                      "RTypeDocDétail.lienTypeDoc, TrieTypeDocDétail"_s)
                + u" order by TrieTypeDocDétail "_s);
            STypeDoc->open();
            STypeDocDetail->open();
            documents->close();
            documents->open();
            const TreeNode phaseNode = tree->append(NoNode, SChapitres->asString(u"LibelleChamps"_s));
            while (!STypeDoc->eof()) {
                const TreeNode typeNode = tree->append(phaseNode, STypeDoc->asString(u"TypeDoc"_s));
                while (!STypeDocDetail->eof()) {
                    const TreeNode detailNode = tree->append(typeNode, STypeDocDetail->asString(u"TypeDocDétail"_s));
                    InsertNiveau(documents, detailNode, tree);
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
