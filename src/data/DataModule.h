#pragma once

#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/DataSource.h"
#include "data/TreeNode.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>

namespace kelvane {

class CatalogueTreeModel;
class ShownDocuments;

// The data module: the connection, every stored query with its data source
// and the catalogue builders. One instance, dmR, lives for the whole run.
class TdmR : public QObject {
    Q_OBJECT
public:
    explicit TdmR(QObject *parent = nullptr);
    ~TdmR() override;

    // Opens the connection to the file (a bare name is looked up in the
    // working directory only), then every dataset in declaration order.
    // Throws DatabaseError with the text to show.
    void create(const QString &fileName = QStringLiteral("Referentiel.mdb"));
    // Opens the connection alone; true when its start-up cache holds the
    // three catalogue trees, which the builders then take from it without
    // reading a dataset or the copy. For a caller that needs the trees and
    // nothing else; create() may still follow.
    bool openCachedCatalogues(const QString &fileName = QStringLiteral("Referentiel.mdb"));
    // Opens the connection alone: takes the file's lock and starts reading
    // it, or finds its start-up cache, while the caller goes on; create()
    // and openCachedCatalogues() do it if it was not done. Throws
    // DatabaseError when the file cannot be opened.
    void openConnection(const QString &fileName = QStringLiteral("Referentiel.mdb"));
    // Returns once the start-up cache written after the first build is on disk.
    void waitForStartupCache() { m_connection.waitForStartupCache(); }

    const Connection &ConnexionBD() const { return m_connection; }
    Dataset *dataset(const QString &name) const;
    DataSource *dataSource(const QString &name) const;
    const QList<Dataset *> &datasets() const { return m_datasets; }

    // After-scroll of Snomchamps: lets the main window show the input of
    // the current searchable field.
    void setSelectionChoix(std::function<void()> selectionChoix) { m_selectionChoix = std::move(selectionChoix); }
    void SnomchampsAfterScroll();

    // The trees the catalogue builders fill.
    void setCatalogueTrees(CatalogueTreeModel *niveau, CatalogueTreeModel *phasage, CatalogueTreeModel *fiches);

    // Catalogue builders and building-part classification.
    void cataloguePhasage1niv();
    void CatalogueNiveau1niv();
    void CatalogueFiches1niv();
    void InsertNiveau(Dataset *dataset, TreeNode MyTreeNode3, TreeSink *TreeViewModel);
    void reinitialisationNode();

    // Datasets, in declaration order, each with its data source.
    Dataset *TNatureDoc, *TTypeDoc, *TTypeDocDetail, *Snomchamps, *SQuery, *SChapitres, *SnatureDoc,
        *StprincipEx, *StprincipCE, *StprincipRE, *StprincipLv, *STypeDoc, *STypeDocDetail, *IChapitres,
        *InatureDoc, *ItprincipMo, *ItprincipME, *ItprincipCT, *ItprincipER, *ITypeDoc, *ITypeDocDetail,
        *ItprincipLB, *NChapitres, *NnatureDoc, *NtprincipNv1, *NtprincipNv2, *NtprincipNv3, *NtprincipNv4,
        *NTypeDoc, *NTypeDocDetail, *GQuery, *SQueryCount, *GQueryCount, *NtprincipNvX, *NtprincipNva,
        *Ftprincipe;
    DataSource *DsTNatureDoc, *DsTTypeDoc, *DsTTypeDocDetail, *DsTnomChamps, *DsSQuery, *DsSChapitres,
        *DsSnatureDoc, *DsStprincipEx, *DsStprincipCE, *DsStprincipRE, *DsStprincipLv, *DsSTypeDoc,
        *DsSTypeDocDetail, *DsIChapitres, *DsInatureDoc, *DsItprincipMo, *DsItprincipME, *DsItprincipCT,
        *DsItprincipER, *DsITypeDoc, *DsITypeDocDetail, *DsItprincipLB, *DsNChapitres, *DsNnatureDoc,
        *DsNtprincipNv1, *DsNtprincipNv2, *DsNtprincipNv3, *DsNtprincipNv4, *DsNTypeDoc, *DsNTypeDocDetail,
        *DsGQuery, *DsSQueryCount, *DsGQueryCount, *DsNtprincipNvX, *DsNtprincipNva, *DsFtprincipe;

    // Category nodes remembered during one run of InsertNiveau.
    TreeNode NodeSol = NoNode, NodeInfra = NoNode, NodeIntraFond = NoNode, NodeIntraSol = NoNode,
             NodeIntraDallage = NoNode, NodeInfraFondProf = NoNode, NodeInfraFondSup = NoNode,
             NodeSuper = NoNode, NodeSuperCM = NoNode, NodeSuperBA = NoNode, NodeSuperCB = NoNode,
             NodeSuperMixte = NoNode, NodeSuperCMStGle = NoNode, NodeSuperCMPautoStb = NoNode,
             NodeSuperCMPautoStbSec = NoNode, NodeSuperCMPautoStbPoteau = NoNode,
             NodeSuperCMPautoStbTraverse = NoNode, NodeSuperCMPautoStbAssemblage = NoNode,
             NodeSuperCMPaleTriang = NoNode, NodeSuperCMPaleTriangSect = NoNode,
             NodeSuperCMPaleTriangAssemblage = NoNode, NodeSuperBAStGle = NoNode, NodeSuperBAEstr = NoNode,
             NodeSuperBAEstrVoile = NoNode, NodeSuperBAEstrPotPoutre = NoNode,
             NodeSuperBAEstrPlancher = NoNode, NodeSuperBAEstrEscalier = NoNode,
             NodeSuperBAEstrPorteFaux = NoNode, NodeSuperBAEstrAcrotere = NoNode, NodeClosCouvert = NoNode,
             NodeEtanch = NoNode, NodeEtanchAcc = NoNode, NodeEtanchInacc = NoNode, NodeAutOuvrage = NoNode,
             NodeAutOuvrageMsout = NoNode, NodeAutOuvragePylone = NoNode, NodeAutOuvrageSilos = NoNode,
             NodeCET = NoNode, NodeEtanchJardin = NoNode;

private:
    Dataset *declare(const QString &name, DataSource *&source, const QString &sql);
    // A document list, picked by a flag column (empty: the data sheets).
    Dataset *declareList(const QString &name, DataSource *&source, const QString &flag);
    void presetListSelections(const QList<const Dataset *> &unread);
    bool showCachedTree(int section, CatalogueTreeModel *tree);
    // InsertNiveau within the build of a whole tree, which remembers the
    // documents it already shows.
    void insertNiveau(Dataset *dataset, TreeNode MyTreeNode3, TreeSink *TreeViewModel, ShownDocuments &shown);
    void keepBuiltTree(int section, const QList<QByteArray> &parts);

    Connection m_connection;
    QList<Dataset *> m_datasets;
    QList<std::pair<Dataset *, QString>> m_listFlags; // each document list and the flag that picks its documents
    std::function<void()> m_selectionChoix;
    CatalogueTreeModel *m_treeNiveau = nullptr;
    CatalogueTreeModel *m_treePhasage = nullptr;
    CatalogueTreeModel *m_treeFiches = nullptr;
    std::array<QList<QByteArray>, 3> m_builtTrees; // as built on this start, for the start-up cache
};

// The one data module of the running program (null before it exists).
extern TdmR *dmR;

} // namespace kelvane
