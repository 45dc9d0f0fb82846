// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogues/CatalogueBuilder.h"

#include "catalogues/DocumentCaption.h"
#include "catalogues/ShownDocuments.h"
#include "catalogues/TreeRecord.h"
#include "data/DataModule.h"
#include "data/UsedTypeLists.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace kelvane {

// The type and detail lists follow each other and the document list
// through their master/detail links; nothing here positions an inner list.
void CatalogueBuilder::buildChapterTree(const ChapterTree &chapters)
{
    if (showCachedTree(chapters.section, chapters.tree))
        return;
    TreeRecorder recorder(chapters.tree);
    TreeSink *tree = &recorder;
    tree->clear();
    // Per document column, the types and detailed types its documents use,
    // each in its sort order.
    QStringList columns;
    for (const auto &list : chapters.lists)
        columns << list.first;
    const UsedTypeLists used(m_module.ConnexionBD(), columns);
    const QString typeGroups = u"RTypeDoc.codeTypeDoc, RTypeDoc.TypeDoc, RTypeDoc.LienNatureDoc, TrieTypeDoc"_s;
    const QString detailGroups = u" RTypeDocDétail.codeTypeDocDétail, RTypeDocDétail.TypeDocDétail, "
                                 "RTypeDocDétail.lienTypeDoc, TrieTypeDocDétail"_s;
    Dataset &types = *chapters.types;
    Dataset &details = *chapters.details;
    ShownDocuments shown;
    while (!chapters.chapters->eof()) {
        const QString column = chapters.chapters->asString(u"nomchamp"_s);
        Dataset *documents = nullptr;
        for (const auto &[name, list] : chapters.lists) {
            if (name == column)
                documents = list;
        }
        // A chapter that names no document column adds nothing.
        if (documents) {
            types.close();
            details.close();
            types.setRows(used.types(column, chapters.typeColumns, typeGroups, u"TrieTypeDoc"_s));
            details.setRows(used.detailedTypes(column, chapters.detailColumns, detailGroups, u"TrieTypeDocDétail"_s));
            types.open();
            details.open();
            documents->close();
            documents->open();
            std::optional<DocumentNodes> nodes;
            if (chapters.hanging == Hanging::UnderDetailedType)
                nodes.emplace(*documents);
            const TreeNode chapterNode = tree->append(NoNode, chapters.chapters->asString(u"LibelleChamps"_s));
            while (!types.eof()) {
                const TreeNode typeNode = tree->append(chapterNode, types.asString(u"TypeDoc"_s));
                while (!details.eof()) {
                    const TreeNode detailNode = tree->append(typeNode, details.asString(u"TypeDocDétail"_s));
                    if (nodes) {
                        while (!documents->eof()) {
                            // A document of several chapters: its caption is made once.
                            nodes->append(*tree, detailNode, shown);
                            documents->next();
                        }
                    } else {
                        insertNiveau(documents, detailNode, tree, shown);
                    }
                    details.next();
                }
                types.next();
            }
        }
        chapters.chapters->next();
    }
    keepBuiltTree(chapters.section, recorder.record());
}

} // namespace kelvane
