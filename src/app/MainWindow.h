// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogues/CatalogueTreeModel.h"

#include <QWidget>

#include <array>
#include <memory>

class QGroupBox;
class QLabel;
class QStackedWidget;
class QTabWidget;
class QTreeView;

namespace kelvane {

class AssistantPage;
class Banner;
class SearchPage;
class CatalogueTreeModel;
class TdmR;
class CatalogueTreeView;
class CataloguePageControl;
class ClickLabel;
class LibraryWiring;
class FloatingLayout;
class PictureBox;
class QuickSearchBox;
class QuickSearchPage;
class TImageList;
class TTextFader;
class Worker;

// The main window: header band with the title and navigation icons, the
// page area with the four sections, the credits strip.
class TArbre : public QWidget {
    Q_OBJECT
public:
    // Pages of PageControl1, in index order.
    enum Page : int {
        PrincipalePage = 0,
        CataloguesPage = 1,
        AssistantsGraphiquesPage = 2,
        RechercheSelectivePage = 3,
        RechercheRapidePage = 4,
    };
    // Pages of PageControl3, in index order.
    enum CataloguePage : int {
        NiveauPage = 0,
        PhasagePage = 1,
        FichesPage = 2,
    };

    explicit TArbre(QWidget *parent = nullptr);
    ~TArbre() override;

    // Frame
    TTextFader *TextFad01;
    QWidget *Panel3;
    PictureBox *ImageFondHaut;
    QLabel *Label1;
    PictureBox *ImageRch;
    PictureBox *ImageCat;
    PictureBox *ImageAsG;
    PictureBox *ImageRTR;
    QLabel *LabelEtape;
    PictureBox *Image3;
    QStackedWidget *PageControl1;
    QWidget *Principale;
    QWidget *Catalogues;
    QWidget *AssistantsGraphiques;
    QWidget *RechercheSelective;
    TImageList *ImageList1;
    TImageList *ImageList2;
    TImageList *ImageList3;

    // Home page
    PictureBox *Image4;
    ClickLabel *Label6;
    ClickLabel *Label10;
    QGroupBox *GroupBox1;
    PictureBox *Image9;
    PictureBox *Image11;
    PictureBox *Image10;
    ClickLabel *Label2;
    ClickLabel *Label3;
    ClickLabel *Label7;
    ClickLabel *Label4;
    PictureBox *Image14;
    ClickLabel *Label5;

    // Catalogue page
    CataloguePageControl *PageControl3;
    QWidget *Niveau;
    QWidget *Phasage;
    QWidget *Fiches;
    CatalogueTreeView *TreeViewNiveau;
    CatalogueTreeView *TreeViewECRL;
    CatalogueTreeView *TreeViewFiches;

    // Graphic assistant page (its hot spots and thumbnails have their
    // handlers there).
    AssistantPage *assistantPage() const { return m_assistant; }

    // Search engine page: criteria editor and results, with their handlers
    // and the criteria counters incr and jsel.
    SearchPage *searchPage() const { return m_search; }

    // Quick search: the box of the header band (Ctrl+F) and the page of
    // its results, with the text index built after the window shows.
    QuickSearchBox *EditRechercheRapide;
    QWidget *RechercheRapide;
    QuickSearchPage *quickSearchPage() const { return m_quick; }

    // The user's memory: "Mes documents" (Ctrl+4), what changed, the cards.
    LibraryWiring *library() const { return m_library; }

    // The models the catalogue builders fill.
    CatalogueTreeModel *niveauModel() const;
    CatalogueTreeModel *phasageModel() const;
    CatalogueTreeModel *fichesModel() const;

    // Handlers
    void Label2Click(QObject *Sender);
    void Label3Click(QObject *Sender);
    void Label7Click(QObject *Sender);
    void ImageRTRClick(QObject *Sender);
    void Image14Click(QObject *Sender);
    void FormResize();
    void PageControl3DrawTab(QTabWidget *Control, int TabIndex, bool Active, const QRect &Rect);
    void FormShow();
    void TreeViewECRLDblClick(QObject *Sender);
    void TreeViewFichesDblClick(QObject *Sender);
    void TreeViewNiveauDblClick(QObject *Sender);

    // Shows the catalogue trees built off this thread (null ones stay empty);
    // error, when a builder failed, is told once the window shows.
    void showTrees(const std::array<FrozenTree, 3> &trees, const QString &error);
    bool hasTrees() const { return m_treesShown; }
    // Stops the work this window has running on other threads (the trees,
    // the quick search's set-up) and waits for it: before the data module
    // goes.
    void stopBackgroundWork();
    // Whether the quick search's set-up is running on its thread.
    bool isSettingUpQuickSearch() const;

    // Binds the pages to the data module once it exists.
    void setDataModule(TdmR *module);

    // Tells once, on the home page's banner, a document folder that is
    // missing or holds none of the linked documents (see
    // documentFolderProblem()); the rest of the window works as usual.
    void checkDocumentFolder(const QStringList &links);
    Banner *documentFolderBanner() const { return m_folderBanner; }

    // Lists the documents of one rubric of the graphic assistant.
    void LancerRechAssistantGraph(const QString &AssGraphRub);

    // Cuts the search engine's criteria list (StringGrid1) to its heading
    // row and zeroes the counters.
    void resetCriteriaList();

    // FormShow runs once, before the window first becomes visible.
    void setVisible(bool visible) override;

public Q_SLOTS:
    // Shows the input panel of the current searchable field.
    void selectionChoix();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void createHeader();
    void createHomePage();
    void createCataloguePage();
    void createQuickSearch();
    void startQuickSearch();
    void quickSearchReady();
    // Shows the document folder's problem on the banner, the first time only.
    void tellFolderProblem(const QString &problem);
    void buildTreesBehindTerms();
    void bindHandlers();
    void bindKeyboard();
    void describeControls();
    void showSection(Page page, const QString &caption);
    void openSelectedDocument(QTreeView *tree);

    AssistantPage *m_assistant;
    SearchPage *m_search;
    QuickSearchPage *m_quick;
    LibraryWiring *m_library = nullptr;
    Banner *m_folderBanner;
    bool m_shown = false;
    bool m_folderChecked = false;
    bool m_treesShown = false;
    QString m_treeError;
    std::unique_ptr<Worker> m_treeWork;
    std::unique_ptr<Worker> m_quickWork;
    struct QuickSetUp;
    std::unique_ptr<QuickSetUp> m_quickSetUp; // the quick search's worker's, until it has finished
};

// The one main window of the running program.
extern TArbre *Arbre;

} // namespace kelvane
