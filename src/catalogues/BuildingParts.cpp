// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogues/BuildingParts.h"

#include "catalogues/CatalogueBuilder.h"
#include "catalogues/DocumentCaption.h"
#include "catalogues/ShownDocuments.h"
#include "catalogues/TreeSink.h"
#include "data/Dataset.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kelvane {

const std::vector<BuildingPart> &buildingParts()
{
    // Indexes are positions in this table. Children follow their parent in
    // test order. "Fondation" without a kind of foundation puts its document
    // under "Infrastructure", not under itself.
    static const std::vector<BuildingPart> parts = {
        /* 0 */ {u"Reconnaissance de Sol"_s, u"PrSol"_s, "NodeSol", -1, 0},
        /* 1 */ {u"Infrastructure"_s, u"PrInfrastr"_s, "NodeInfra", -1, 1},
        /* 2 */ {u"Fondation"_s, u"PrInfraFondation"_s, "NodeIntraFond", 1, 1},
        /* 3 */ {u"Fondation Profonde"_s, u"PrInfraFondProf"_s, "NodeInfraFondProf", 2, 3},
        /* 4 */ {u"Fondation superficielle"_s, u"PrInfraFondSuper"_s, "NodeInfraFondSup", 2, 4},
        /* 5 */ {u"Sous Sol"_s, u"PrinfraSsol"_s, "NodeIntraSol", 1, 5},
        /* 6 */ {u"Dallage"_s, u"PrinfraDallage"_s, "NodeIntraDallage", 1, 6},
        /* 7 */ {u"Superstructure"_s, u"PrSuperstr"_s, "NodeSuper", -1, 7},
        /* 8 */ {u"Charpente métallique"_s, u"PrSuperStrCM"_s, "NodeSuperCM", 7, 8},
        /* 9 */ {u"Stabilité Générale"_s, u"PrSuperStrCMStGle"_s, "NodeSuperCMStGle", 8, 9},
        /*10 */ {u"Portique auto stable"_s, u"PrSuperStrCMPautoStb"_s, "NodeSuperCMPautoStb", 8, 10},
        /*11 */ {u"Section"_s, u"PrSuperStrCMPautoStbSection"_s, "NodeSuperCMPautoStbSec", 10, 11},
        /*12 */ {u"Poteau"_s, u"PrSuperStrCMPautoStbPoteau"_s, "NodeSuperCMPautoStbPoteau", 10, 12},
        /*13 */ {u"Traverse"_s, u"PrSuperStrCMPautoStbTraverse"_s, "NodeSuperCMPautoStbTraverse", 10, 13},
        /*14 */ {u"Assemblage"_s, u"PrSuperStrCMPautoStbAssemblage"_s, "NodeSuperCMPautoStbAssemblage", 10, 14},
        /*15 */ {u"Palée Triangulée"_s, u"PrSuperStrCMPaleTriang"_s, "NodeSuperCMPaleTriang", 8, 15},
        /*16 */ {u"Section"_s, u"PrSuperStrCMPaleTriangSect"_s, "NodeSuperCMPaleTriangSect", 15, 16},
        /*17 */ {u"Assemblage"_s, u"PrSuperStrCMPaleTriangAssembage"_s, "NodeSuperCMPaleTriangAssemblage", 15, 17},
        /*18 */ {u"Béton armé"_s, u"PrSuperStrBA"_s, "NodeSuperBA", 7, 18},
        /*19 */ {u"Stabilité Générale"_s, u"PrSuperStrBAStGle"_s, "NodeSuperBAStGle", 18, 19},
        /*20 */ {u"Eléments de structure"_s, u"PrSuperStrBAEstr"_s, "NodeSuperBAEstr", 18, 20},
        /*21 */ {u"Voile"_s, u"PrSuperStrBAEstrVoil"_s, "NodeSuperBAEstrVoile", 20, 21},
        /*22 */ {u"Poteau-Poutre"_s, u"PrSuperStrBAEstrPotPout"_s, "NodeSuperBAEstrPotPoutre", 20, 22},
        /*23 */ {u"Plancher"_s, u"PrSuperStrBAEstrPlancher"_s, "NodeSuperBAEstrPlancher", 20, 23},
        /*24 */ {u"Escalier"_s, u"PrSuperStrBAEstrEscalier"_s, "NodeSuperBAEstrEscalier", 20, 24},
        /*25 */ {u"Porte à faux"_s, u"PrSuperStrBAEstrPorteFaux"_s, "NodeSuperBAEstrPorteFaux", 20, 25},
        /*26 */ {u"Acrotère"_s, u"PrSuperStrBAEstrAcrotere"_s, "NodeSuperBAEstrAcrotere", 20, 26},
        /*27 */ {u"Charpente en bois"_s, u"PrSuperStrCB"_s, "NodeSuperCB", 7, 27},
        /*28 */ {u"Mixte"_s, u"PrSuperStrMixte"_s, "NodeSuperMixte", 7, 28},
        /*29 */ {u"Clos et Couvert"_s, u"PrClosCouvert"_s, "NodeClosCouvert", -1, 29},
        /*30 */ {u"Corps d'état Technique et Secondaire"_s, u"PrCET"_s, "NodeCET", -1, 30},
        /*31 */ {u"Etanchéité"_s, u"PrEtancheite"_s, "NodeEtanch", -1, 31},
        /*32 */ {u"Etanchéité Accessible"_s, u"PrEtancheiteAcc"_s, "NodeEtanchAcc", 31, 32},
        /*33 */ {u"Etanchéité Inaccessible"_s, u"PrEtancheiteInacc"_s, "NodeEtanchInacc", 31, 33},
        /*34 */ {u"Etanchéité Terrasse jardin"_s, u"PrEtancheiteJardin"_s, "NodeEtanchJardin", 31, 34},
        /*35 */ {u"Autres ouvrages"_s, u"PrAutOuvrage"_s, "NodeAutOuvrage", -1, 35},
        /*36 */ {u"Mur de soutenement"_s, u"PrAutOuvrageMsout"_s, "NodeAutOuvrageMsout", 35, 36},
        /*37 */ {u"Pylône"_s, u"PrAutOuvragePylone"_s, "NodeAutOuvragePylone", 35, 37},
        /*38 */ {u"Silos"_s, u"PrAutOuvrageSilos"_s, "NodeAutOuvrageSilos", 35, 38},
    };
    return parts;
}

void PartFlags::read(const Dataset &dataset)
{
    const std::vector<BuildingPart> &parts = buildingParts();
    Q_ASSERT(parts.size() <= 64); // one bit per part
    DatasetRows rows = dataset.rows();
    std::vector<int> columns;
    for (const BuildingPart &part : parts)
        columns.push_back(rows.field(dataset.requireField(part.flag)).column);
    if (m_masks.size() == std::size_t(rows.snapshot().rowCount()) && &m_rows.snapshot() == &rows.snapshot()
        && m_columns == columns)
        return;
    const Snapshot &snapshot = rows.snapshot();
    std::vector<std::uint64_t> masks(std::size_t(snapshot.rowCount()), 0);
    for (std::size_t part = 0; part < parts.size(); ++part) {
        const int column = columns[part];
        const bool bits = snapshot.kind(column) == FieldKind::Boolean;
        for (int row = 0; row < snapshot.rowCount(); ++row) {
            // As Dataset::asBoolean() reads a flag: null is not set.
            const bool set = bits ? !snapshot.isNull(row, column) && snapshot.boolean(row, column)
                                  : snapshot.value(row, column).toBool();
            masks[std::size_t(row)] |= std::uint64_t(set) << part;
        }
    }
    m_rows = std::move(rows);
    m_columns = std::move(columns);
    m_masks = std::move(masks);
}

namespace {

// One run of InsertNiveau over one tree.
class Placement {
public:
    Placement(std::vector<TreeNode> &remembered, Dataset &dataset, const PartFlags &flags, TreeNode runParent,
              TreeSink &tree, ShownDocuments &shown)
        : m_remembered(remembered), m_dataset(dataset), m_flags(flags), m_runParent(runParent), m_tree(tree),
          m_shown(shown), m_parts(buildingParts()), m_nodes(dataset)
    {
        for (std::size_t i = 0; i < m_parts.size(); ++i) {
            if (m_parts[i].parent >= 0)
                m_children[std::size_t(m_parts[i].parent)].push_back(int(i));
            else
                m_topLevel.push_back(int(i));
        }
    }

    void placeCurrentRecord()
    {
        m_row = m_dataset.sourceRow();
        if (!placeUnder(m_topLevel))
            appendDocument(m_runParent);
    }

private:
    // The caption and link are made the first time the tree shows the
    // document; every later node of it takes them from that first node.
    void appendDocument(TreeNode parent) { m_nodes.append(m_tree, parent, m_shown); }

    bool isSet(int part) const { return m_flags.isSet(m_row, part); }

    TreeNode nodeOf(int part)
    {
        const BuildingPart &p = m_parts[std::size_t(part)];
        TreeNode &remembered = m_remembered[std::size_t(part)];
        if (remembered == NoNode)
            remembered = m_tree.append(p.parent < 0 ? m_runParent : nodeOf(p.parent), p.label);
        return remembered;
    }

    // Places the record under every set category of the list; tells whether
    // any of them was set.
    bool placeUnder(const std::vector<int> &categories)
    {
        bool any = false;
        for (int part : categories) {
            if (!isSet(part))
                continue;
            any = true;
            const TreeNode node = nodeOf(part);
            const auto &children = m_children[std::size_t(part)];
            if (children.empty())
                appendDocument(node);
            else if (!placeUnder(children))
                appendDocument(nodeOf(m_parts[std::size_t(part)].fallback));
        }
        return any;
    }

    std::vector<TreeNode> &m_remembered; // by part, the builder's
    Dataset &m_dataset;
    const PartFlags &m_flags;
    int m_row = 0; // of the current record, in the rows the flags were read from
    TreeNode m_runParent;
    TreeSink &m_tree;
    ShownDocuments &m_shown;
    const std::vector<BuildingPart> &m_parts;
    std::vector<int> m_topLevel;
    std::vector<std::vector<int>> m_children = std::vector<std::vector<int>>(buildingParts().size());
    DocumentNodes m_nodes;
};

} // namespace

void CatalogueBuilder::reinitialisationNode()
{
    std::fill(m_nodes.begin(), m_nodes.end(), NoNode);
}

void CatalogueBuilder::InsertNiveau(Dataset *dataset, TreeNode MyTreeNode3, TreeSink *TreeViewModel)
{
    ShownDocuments shown; // this run's only
    insertNiveau(dataset, MyTreeNode3, TreeViewModel, shown);
}

void CatalogueBuilder::insertNiveau(Dataset *dataset, TreeNode MyTreeNode3, TreeSink *TreeViewModel,
                                    ShownDocuments &shown)
{
    reinitialisationNode();
    if (dataset->eof())
        return;
    m_partFlags.read(*dataset);
    Placement placement(m_nodes, *dataset, m_partFlags, MyTreeNode3, *TreeViewModel, shown);
    while (!dataset->eof()) {
        placement.placeCurrentRecord();
        dataset->next();
    }
}

} // namespace kelvane
