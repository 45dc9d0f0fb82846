// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogues/BuildingParts.h"
#include "data/TreeNode.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <span>
#include <utility>
#include <vector>

namespace kelvane {

class CatalogueTreeModel;
class Dataset;
class ShownDocuments;
class TdmR;
class TreeSink;

// Builds the three catalogue trees from the data module's datasets, or
// shows them from its start-up cache; once the three are built from the
// file, hands them to that cache. Uses the module and the trees, owns
// neither.
class CatalogueBuilder {
public:
    CatalogueBuilder(TdmR &module, CatalogueTreeModel *niveau, CatalogueTreeModel *phasage, CatalogueTreeModel *fiches);

    // Opens the module's connection alone; true when its start-up cache
    // holds the three trees as this build makes them, which the builders
    // then take from it without reading a dataset or the copy. For a caller
    // that needs the trees and nothing else; the module's create() may
    // still follow.
    bool openCachedCatalogues(const QString &fileName = QStringLiteral("Referentiel.mdb"));

    void cataloguePhasage1niv();
    void CatalogueNiveau1niv();
    void CatalogueFiches1niv();
    // Hangs every record of the dataset from its current one under its
    // building-part categories below MyTreeNode3, made as they are first
    // needed; records of no category go under MyTreeNode3 itself.
    void InsertNiveau(Dataset *dataset, TreeNode MyTreeNode3, TreeSink *TreeViewModel);
    // Forgets the category nodes of the last run.
    void reinitialisationNode();

    // The node the last run of InsertNiveau made for a building part (an
    // index in buildingParts()), NoNode when it made none.
    TreeNode rememberedNode(std::size_t part) const { return m_nodes.at(part); }

private:
    // What hangs the documents of a detailed type in a tree of chapters.
    enum class Hanging {
        UnderBuildingParts, // under their building-part categories (InsertNiveau)
        UnderDetailedType,  // each directly under the detailed type
    };
    // A tree of chapters (phases or documentary levels): each chapter that
    // names a document column, then the types and detailed types that its
    // documents use, then those documents.
    struct ChapterTree {
        int section; // of the start-up cache
        CatalogueTreeModel *tree;
        Dataset *chapters;
        std::span<const std::pair<QString, Dataset *>> lists; // each document column and its list
        Dataset *types, *details;
        QString typeColumns, detailColumns; // as the lists select them
        Hanging hanging;
    };

    void buildChapterTree(const ChapterTree &chapters);
    bool showCachedTree(int section, CatalogueTreeModel *tree);
    // InsertNiveau within the build of a whole tree, which remembers the
    // documents it already shows.
    void insertNiveau(Dataset *dataset, TreeNode MyTreeNode3, TreeSink *TreeViewModel, ShownDocuments &shown);
    void keepBuiltTree(int section, const QList<QByteArray> &parts);

    TdmR &m_module;
    CatalogueTreeModel *m_treeNiveau;
    CatalogueTreeModel *m_treePhasage;
    CatalogueTreeModel *m_treeFiches;
    std::vector<TreeNode> m_nodes;                 // by building part, for one run of InsertNiveau
    PartFlags m_partFlags;                         // of the document rows the lists show
    std::array<QList<QByteArray>, 3> m_builtTrees; // as built on this start, for the start-up cache
};

} // namespace kelvane
