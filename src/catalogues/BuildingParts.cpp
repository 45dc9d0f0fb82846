#include "catalogues/BuildingParts.h"

#include "catalogues/DocumentCaption.h"
#include "catalogues/ShownDocuments.h"
#include "catalogues/TreeSink.h"

using namespace Qt::StringLiterals;

namespace kelvane {

const std::vector<BuildingPart> &buildingParts()
{
    // Indexes are positions in this table. Children follow their parent in
    // test order. "Fondation" without a kind of foundation puts its document
    // under "Infrastructure", not under itself.
    static const std::vector<BuildingPart> parts = {
        /* 0 */ {u"Reconnaissance de Sol"_s, u"PrSol"_s, &TdmR::NodeSol, -1, 0},
        /* 1 */ {u"Infrastructure"_s, u"PrInfrastr"_s, &TdmR::NodeInfra, -1, 1},
        /* 2 */ {u"Fondation"_s, u"PrInfraFondation"_s, &TdmR::NodeIntraFond, 1, 1},
        /* 3 */ {u"Fondation Profonde"_s, u"PrInfraFondProf"_s, &TdmR::NodeInfraFondProf, 2, 3},
        /* 4 */ {u"Fondation superficielle"_s, u"PrInfraFondSuper"_s, &TdmR::NodeInfraFondSup, 2, 4},
        /* 5 */ {u"Sous Sol"_s, u"PrinfraSsol"_s, &TdmR::NodeIntraSol, 1, 5},
        /* 6 */ {u"Dallage"_s, u"PrinfraDallage"_s, &TdmR::NodeIntraDallage, 1, 6},
        /* 7 */ {u"Superstructure"_s, u"PrSuperstr"_s, &TdmR::NodeSuper, -1, 7},
        /* 8 */ {u"Charpente métallique"_s, u"PrSuperStrCM"_s, &TdmR::NodeSuperCM, 7, 8},
        /* 9 */ {u"Stabilité Générale"_s, u"PrSuperStrCMStGle"_s, &TdmR::NodeSuperCMStGle, 8, 9},
        /*10 */ {u"Portique auto stable"_s, u"PrSuperStrCMPautoStb"_s, &TdmR::NodeSuperCMPautoStb, 8, 10},
        /*11 */ {u"Section"_s, u"PrSuperStrCMPautoStbSection"_s, &TdmR::NodeSuperCMPautoStbSec, 10, 11},
        /*12 */ {u"Poteau"_s, u"PrSuperStrCMPautoStbPoteau"_s, &TdmR::NodeSuperCMPautoStbPoteau, 10, 12},
        /*13 */ {u"Traverse"_s, u"PrSuperStrCMPautoStbTraverse"_s, &TdmR::NodeSuperCMPautoStbTraverse, 10, 13},
        /*14 */ {u"Assemblage"_s, u"PrSuperStrCMPautoStbAssemblage"_s, &TdmR::NodeSuperCMPautoStbAssemblage, 10, 14},
        /*15 */ {u"Palée Triangulée"_s, u"PrSuperStrCMPaleTriang"_s, &TdmR::NodeSuperCMPaleTriang, 8, 15},
        /*16 */ {u"Section"_s, u"PrSuperStrCMPaleTriangSect"_s, &TdmR::NodeSuperCMPaleTriangSect, 15, 16},
        /*17 */ {u"Assemblage"_s, u"PrSuperStrCMPaleTriangAssembage"_s, &TdmR::NodeSuperCMPaleTriangAssemblage, 15, 17},
        /*18 */ {u"Béton armé"_s, u"PrSuperStrBA"_s, &TdmR::NodeSuperBA, 7, 18},
        /*19 */ {u"Stabilité Générale"_s, u"PrSuperStrBAStGle"_s, &TdmR::NodeSuperBAStGle, 18, 19},
        /*20 */ {u"Eléments de structure"_s, u"PrSuperStrBAEstr"_s, &TdmR::NodeSuperBAEstr, 18, 20},
        /*21 */ {u"Voile"_s, u"PrSuperStrBAEstrVoil"_s, &TdmR::NodeSuperBAEstrVoile, 20, 21},
        /*22 */ {u"Poteau-Poutre"_s, u"PrSuperStrBAEstrPotPout"_s, &TdmR::NodeSuperBAEstrPotPoutre, 20, 22},
        /*23 */ {u"Plancher"_s, u"PrSuperStrBAEstrPlancher"_s, &TdmR::NodeSuperBAEstrPlancher, 20, 23},
        /*24 */ {u"Escalier"_s, u"PrSuperStrBAEstrEscalier"_s, &TdmR::NodeSuperBAEstrEscalier, 20, 24},
        /*25 */ {u"Porte à faux"_s, u"PrSuperStrBAEstrPorteFaux"_s, &TdmR::NodeSuperBAEstrPorteFaux, 20, 25},
        /*26 */ {u"Acrotère"_s, u"PrSuperStrBAEstrAcrotere"_s, &TdmR::NodeSuperBAEstrAcrotere, 20, 26},
        /*27 */ {u"Charpente en bois"_s, u"PrSuperStrCB"_s, &TdmR::NodeSuperCB, 7, 27},
        /*28 */ {u"Mixte"_s, u"PrSuperStrMixte"_s, &TdmR::NodeSuperMixte, 7, 28},
        /*29 */ {u"Clos et Couvert"_s, u"PrClosCouvert"_s, &TdmR::NodeClosCouvert, -1, 29},
        /*30 */ {u"Corps d'état Technique et Secondaire"_s, u"PrCET"_s, &TdmR::NodeCET, -1, 30},
        /*31 */ {u"Etanchéité"_s, u"PrEtancheite"_s, &TdmR::NodeEtanch, -1, 31},
        /*32 */ {u"Etanchéité Accessible"_s, u"PrEtancheiteAcc"_s, &TdmR::NodeEtanchAcc, 31, 32},
        /*33 */ {u"Etanchéité Inaccessible"_s, u"PrEtancheiteInacc"_s, &TdmR::NodeEtanchInacc, 31, 33},
        /*34 */ {u"Etanchéité Terrasse jardin"_s, u"PrEtancheiteJardin"_s, &TdmR::NodeEtanchJardin, 31, 34},
        /*35 */ {u"Autres ouvrages"_s, u"PrAutOuvrage"_s, &TdmR::NodeAutOuvrage, -1, 35},
        /*36 */ {u"Mur de soutenement"_s, u"PrAutOuvrageMsout"_s, &TdmR::NodeAutOuvrageMsout, 35, 36},
        /*37 */ {u"Pylône"_s, u"PrAutOuvragePylone"_s, &TdmR::NodeAutOuvragePylone, 35, 37},
        /*38 */ {u"Silos"_s, u"PrAutOuvrageSilos"_s, &TdmR::NodeAutOuvrageSilos, 35, 38},
    };
    return parts;
}

namespace {

// One run of InsertNiveau over one tree.
class Placement {
public:
    Placement(TdmR &module, Dataset &dataset, TreeNode runParent, TreeSink &tree, ShownDocuments &shown)
        : m_module(module), m_dataset(dataset), m_runParent(runParent), m_tree(tree), m_shown(shown),
          m_parts(buildingParts()), m_nodes(dataset)
    {
        for (std::size_t i = 0; i < m_parts.size(); ++i) {
            m_flagField.push_back(dataset.requireField(m_parts[i].flag));
            if (m_parts[i].parent >= 0)
                m_children[std::size_t(m_parts[i].parent)].push_back(int(i));
            else
                m_topLevel.push_back(int(i));
        }
    }

    void placeCurrentRecord()
    {
        if (!placeUnder(m_topLevel))
            appendDocument(m_runParent);
    }

private:
    // The caption and link are made the first time the tree shows the
    // document; every later node of it takes them from that first node.
    void appendDocument(TreeNode parent) { m_nodes.append(m_tree, parent, m_shown); }

    bool isSet(int part) const { return m_dataset.asBoolean(m_flagField[std::size_t(part)]); }

    TreeNode nodeOf(int part)
    {
        const BuildingPart &p = m_parts[std::size_t(part)];
        TreeNode &remembered = m_module.*(p.remembered);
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

    TdmR &m_module;
    Dataset &m_dataset;
    TreeNode m_runParent;
    TreeSink &m_tree;
    ShownDocuments &m_shown;
    const std::vector<BuildingPart> &m_parts;
    std::vector<int> m_flagField;
    std::vector<int> m_topLevel;
    std::vector<std::vector<int>> m_children = std::vector<std::vector<int>>(buildingParts().size());
    DocumentNodes m_nodes;
};

} // namespace

void TdmR::reinitialisationNode()
{
    for (const BuildingPart &part : buildingParts())
        this->*(part.remembered) = NoNode;
}

void TdmR::InsertNiveau(Dataset *dataset, TreeNode MyTreeNode3, TreeSink *TreeViewModel)
{
    ShownDocuments shown; // this run's only
    insertNiveau(dataset, MyTreeNode3, TreeViewModel, shown);
}

void TdmR::insertNiveau(Dataset *dataset, TreeNode MyTreeNode3, TreeSink *TreeViewModel, ShownDocuments &shown)
{
    reinitialisationNode();
    if (dataset->eof())
        return;
    Placement placement(*this, *dataset, MyTreeNode3, *TreeViewModel, shown);
    while (!dataset->eof()) {
        placement.placeCurrentRecord();
        dataset->next();
    }
}

} // namespace kelvane
