// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

#include "app/ApplicationIcon.h"
#include "app/Credits.h"
#include "app/DocumentFolderCheck.h"
#include "app/DocumentPreviewWindow.h"
#include "app/ImageList.h"
#include "app/LibraryWiring.h"
#include "app/StartupWork.h"
#include "app/TermsDialog.h"
#include "app/TextFader.h"
#include "app/Worker.h"
#include "assistant/AssistantPage.h"
#include "catalogues/CatalogueFilter.h"
#include "catalogues/CatalogueTabs.h"
#include "catalogues/CatalogueTreeModel.h"
#include "catalogues/CatalogueTreeView.h"
#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/DataModule.h"
#include "data/DocumentOpener.h"
#include "fulltext/Document.h"
#include "fulltext/FacetFields.h"
#include "fulltext/QuickSearch.h"
#include "fulltext/QuickSearchBox.h"
#include "fulltext/QuickSearchPage.h"
#include "fulltext/ResultFacets.h"
#include "fulltext/TextIndex.h"
#include "search/SearchPage.h"
#include "startup/ApplicationIdentity.h"
#include "widgets/AfterFirstPaint.h"
#include "widgets/Banner.h"
#include "widgets/ClickLabel.h"
#include "widgets/Colours.h"
#include "widgets/FloatingLayout.h"
#include "widgets/Fonts.h"
#include "widgets/KeyboardEntry.h"
#include "widgets/MessageBoxes.h"
#include "widgets/PictureBox.h"
#include "widgets/ShowDocument.h"

#include <QDir>
#include <QEventLoop>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace kelvane {

// A window-wide pointer to the main window; it starts null and the constructor below does not
// assign it, so code reading it must allow for null.
TArbre *Arbre = nullptr;

namespace {

// Sizes the designs refer to.
constexpr QSize kHeaderDesign{1020, 81};
// Design sizes for the home page and its group box, handed to their FloatingLayouts with
// rectangles placed against them. Header 81 plus page 535 plus the 16-pixel credit fader gives
// 632, the minimum window height.
constexpr QSize kPageDesign{1020, 535};
constexpr QSize kGroupDesign{1020, 184};
// The header art's width at the design size; wider windows stretch it.
constexpr int kHeaderArtWidth = 1500;
// The smallest window: the design size. Narrower, the header icons run into
// each other (below about 930 pixels) and the search page's fixed controls
// are cut at the right and bottom.
constexpr QSize kMinimumSize{1020, 632};

// palette() returns a copy, so the changed palette has to be set back on the widget or the colour
// is lost.
void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// Sets the object name and hands back the same pointer with its type kept, so construction, naming
// and assignment fit in one expression.
template <typename T> T *named(T *object, const QString &name)
{
    object->setObjectName(name);
    return object;
}

// Header and group icons keep their aspect ratio; the two background pictures are built with
// Fit::Stretch instead.
PictureBox *picture(const QString &resource, const QString &name, QWidget *parent)
{
    return named(new PictureBox(resource, PictureBox::Fit::Proportional, parent), name);
}

// A picture or label the user clicks: hand pointer, and its hint as tooltip.
void makeClickable(QWidget *widget, const QString &hint = {})
{
    // An empty hint leaves any existing tooltip as it is, so the group icons get the hand cursor
    // alone.
    widget->setCursor(Qt::PointingHandCursor);
    if (!hint.isEmpty())
        widget->setToolTip(hint);
}

// What a screen reader says of a control: its name, then what it does.
void describe(QWidget *widget, const QString &name, const QString &description = {})
{
    // An empty description leaves the accessible description unset rather than clearing it.
    widget->setAccessibleName(name);
    if (!description.isEmpty())
        widget->setAccessibleDescription(description);
}

// The keys that show each section from anywhere in the window.
const QKeySequence searchKeys(Qt::CTRL | Qt::Key_1);
// Ctrl+1 to Ctrl+3 and Ctrl+0 are bound in bindKeyboard; the header comment of LibraryWiring gives
// Ctrl+4 to "Mes documents".
const QKeySequence assistantKeys(Qt::CTRL | Qt::Key_2);
const QKeySequence cataloguesKeys(Qt::CTRL | Qt::Key_3);
const QKeySequence homeKeys(Qt::CTRL | Qt::Key_0);

// Appends the shortcut in the platform's own notation: "Affiche le moteur de recherche" with
// Ctrl+1 reads "Affiche le moteur de recherche (Ctrl+1)" on Windows and Linux.
QString withKeys(const QString &text, const QKeySequence &keys)
{
    return u"%1 (%2)"_s.arg(text, keys.toString(QKeySequence::NativeText));
}

// A group caption set in from the frame's left edge, on the frame line, as
// captions are drawn on the classic desktop, rather than flush with the edge.
class InsetCaptionStyle : public QProxyStyle {
public:
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget) const override
    {
        // Only the group box's caption rectangle moves, 8 pixels right; every other sub-control
        // keeps the base style's geometry.
        QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
        if (control == CC_GroupBox && sub == SC_GroupBoxLabel)
            rect.translate(8, 0);
        return rect;
    }
};

// Every section page gets a zero-margin, zero-spacing QVBoxLayout. createHomePage static_casts the
// layout to QVBoxLayout, so this layout type must not change.
QWidget *emptyPage(const QString &name)
{
    auto *page = named(new QWidget, name);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return page;
}

// The filter box sits above its tree, and both are owned by the page.
QWidget *treePage(const QString &name, CatalogueTreeView *tree)
{
    auto *page = emptyPage(name);
    page->layout()->addWidget(new CatalogueFilterBox(tree, page));
    page->layout()->addWidget(tree);
    return page;
}

// The model is parented to the tree, so it dies with it. It decorates nodes with the list's first
// image; value(0) yields an empty default if the list has none.
CatalogueTreeView *catalogueTree(const QString &name, TImageList *images)
{
    auto *tree = named(new CatalogueTreeView, name);
    tree->setFont(tahoma(17));
    tree->setIndentation(19);
    // Whole captions, with a horizontal scroll bar when they are long.
    tree->setTextElideMode(Qt::ElideNone);
    // Columns sized to content with no stretch make long captions widen the view and bring up the
    // horizontal scroll bar, instead of being cut.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto *model = new CatalogueTreeModel(tree);
    model->setDecoration(images->images().value(0));
    tree->setModel(model);
    tree->setAccessibleDescription(u"Entrée ou double-clic : ouvre le document choisi"_s);
    return tree;
}

} // namespace

// Creation order matters. createQuickSearch looks up the FloatingLayout made by createHeader.
// createCataloguePage needs the image lists. bindHandlers, bindKeyboard and describeControls need
// every control to exist already.
TArbre::TArbre(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"Arbre"_s);
    setWindowTitle(u"Kelvane"_s);
    setWindowIcon(applicationIcon());
    setFont(tahoma(11));
    // Starts at exactly the minimum size set at the end of the constructor.
    resize(1020, 632);

    TextFad01 = named(new TTextFader(this), u"TextFad01"_s);
    TextFad01->setFixedHeight(16);
    TextFad01->setFont(tahoma(11, true));
    QPalette fader = TextFad01->palette();
    fader.setColor(QPalette::Window, colours::desktop);
    fader.setColor(QPalette::WindowText, colours::purple);
    TextFad01->setPalette(fader);
    TextFad01->setPace({25, 30, 2000}); // 4 % every 30 ms
    TextFad01->setLines(creditLines());

    createHeader();

    PageControl1 = named(new QStackedWidget(this), u"PageControl1"_s);
    PageControl1->setFocusPolicy(Qt::NoFocus);
    Principale = emptyPage(u"Principale"_s);
    Catalogues = emptyPage(u"Catalogues"_s);
    AssistantsGraphiques = emptyPage(u"AssistantsGraphiques"_s);
    RechercheSelective = emptyPage(u"RechercheSelective"_s);
    // The insertion order fixes the stack indices that Page values passed to setCurrentIndex refer
    // to; createQuickSearch later adds RechercheRapide as a fifth page after these four.
    for (QWidget *page : {Principale, Catalogues, AssistantsGraphiques, RechercheSelective})
        PageControl1->addWidget(page);

    ImageList1 = new TImageList(u"ImageList1"_s, true, this);
    ImageList2 = new TImageList(u"ImageList2"_s, false, this);
    ImageList3 = new TImageList(u"ImageList3"_s, false, this);

    createHomePage();
    createCataloguePage();
    m_assistant = new AssistantPage(AssistantsGraphiques);
    AssistantsGraphiques->layout()->addWidget(m_assistant);
    m_search = new SearchPage(RechercheSelective);
    RechercheSelective->layout()->addWidget(m_search);
    // Search results open links through the same helper and error text as the catalogue trees and
    // the quick search.
    m_search->setDocumentOpener([this](const QString &link) {
        showDocumentLink(link, this, u" accès réseau non autorisé ou fichier inexistant"_s);
    });
    createQuickSearch();

    // Header band at its fixed height, the page stack taking all spare height (stretch 1), then
    // the credit fader at the bottom.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel3);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(TextFad01);

    bindHandlers();
    bindKeyboard();
    describeControls();
    // The user's memory: its pages, home entries and « Fiche du document ».
    m_library = new LibraryWiring(this);
    // A desktop without a PDF viewer: the document in our own preview.
    setDocumentPreviewer([](const QString &path, QWidget *owner) { DocumentPreviewWindow::open(path, owner); });
    // A screen smaller than that (a small one at a large scale) still holds
    // the whole window.
    setMinimumSize(screen() ? kMinimumSize.boundedTo(screen()->availableSize()) : kMinimumSize);
}

TArbre::~TArbre()
{
    // Workers are stopped before members go, since their jobs point into m_quickSetUp, the data
    // module and the connection's columns.
    stopBackgroundWork();
}

void TArbre::bindKeyboard()
{
    // The home page's entries and the header icons are reached with Tab and
    // act on Return and Space; the labels stand for their pictures.
    for (QWidget *entry :
         {static_cast<QWidget *>(ImageRTR), static_cast<QWidget *>(ImageRch), static_cast<QWidget *>(ImageAsG),
          static_cast<QWidget *>(ImageCat), static_cast<QWidget *>(Label2), static_cast<QWidget *>(Label3),
          static_cast<QWidget *>(Label7)})
        makeKeyboardEntry(entry);
    // The shortcut calls the same handler a click would, with the matching header picture as
    // sender. Each QShortcut is parented to the window, so it lives as long as the window.
    const auto shortcut = [this](const QKeySequence &keys, auto handler, QObject *sender) {
        auto *action = new QShortcut(keys, this);
        connect(action, &QShortcut::activated, this, [this, handler, sender] { (this->*handler)(sender); });
    };
    shortcut(searchKeys, &TArbre::Label2Click, ImageRch);
    shortcut(assistantKeys, &TArbre::Label3Click, ImageAsG);
    shortcut(cataloguesKeys, &TArbre::Label7Click, ImageCat);
    shortcut(homeKeys, &TArbre::ImageRTRClick, ImageRTR);
}

// Runs after every control exists. The entries that lead to the same section share one description
// text carrying its keys.
void TArbre::describeControls()
{
    const QString showSearch = withKeys(u"Affiche le moteur de recherche"_s, searchKeys);
    const QString showAssistant = withKeys(u"Affiche l'assistant graphique"_s, assistantKeys);
    const QString showCatalogues = withKeys(u"Affiche les catalogues de références"_s, cataloguesKeys);
    describe(this, u"Kelvane"_s, u"Référentiel des documents réglementaires et techniques de la construction"_s);
    describe(Panel3, u"Bandeau"_s);
    describe(ImageFondHaut, u"Image du bandeau"_s, u"Un clic affiche le moteur de recherche"_s);
    describe(Label1, u"Kelvane"_s);
    describe(ImageRch, u"Moteur de Recherche"_s, showSearch);
    describe(ImageAsG, u"Assistant Graphique"_s, showAssistant);
    describe(ImageCat, u"Catalogues"_s, showCatalogues);
    describe(ImageRTR, u"Page principale"_s, withKeys(u"Revient à la page principale"_s, homeKeys));
    describe(LabelEtape, u"Section affichée"_s);
    describe(Image3, u"Logo de Kelvane"_s);
    describe(PageControl1, u"Pages"_s);
    describe(TextFad01, u"Crédits"_s);
    describe(Image4, u"Illustration de la page principale"_s, u"Un chantier de construction"_s);
    describe(Label6, versionCaption(), u"Un clic affiche l'assistant graphique"_s);
    describe(Label10, u"Mentions d'édition"_s, u"Un clic affiche l'assistant graphique"_s);
    describe(GroupBox1, u"Recherche"_s, u"Les trois accès aux documents"_s);
    describe(Image9, u"Moteur de Recherche"_s, showSearch);
    describe(Image11, u"Assistant Graphique"_s, showAssistant);
    describe(Image10, u"Catalogues de références"_s, showCatalogues);
    describe(Label2, u"Moteur de Recherche"_s, showSearch);
    describe(Label3, u"Assistant Graphique"_s, showAssistant);
    describe(Label7, u"Catalogues de références"_s, showCatalogues);
    describe(Label4, u"Avis"_s, u"Un clic affiche l'assistant graphique"_s);
    describe(Image14, u"Kelvane en Document"_s, u"Ouvre le document de présentation de Kelvane"_s);
    describe(Label5, u"Kelvane en Document"_s, u"Ouvre le document de présentation de Kelvane"_s);
    describe(PageControl3, u"Catalogues"_s, u"Niveau documentaire, phasage et fiches"_s);
    describe(TreeViewNiveau, u"Catalogue par niveau documentaire"_s);
    describe(TreeViewECRL, u"Catalogue par phase du projet"_s);
    describe(TreeViewFiches, u"Catalogue des fiches techniques"_s);
}

void TArbre::createHeader()
{
    Panel3 = named(new QWidget(this), u"Panel3"_s);
    Panel3->setFixedHeight(kHeaderDesign.height());
    Panel3->resize(kHeaderDesign);

    ImageFondHaut
        = named(new PictureBox(u":/art/header-background.svg"_s, PictureBox::Fit::Stretch, Panel3), u"ImageFondHaut"_s);
    // The art is 155 pixels high and starts 75 above the band, so only its lower 80 rows show in
    // the 81-pixel band. FormResize later widens it to the window's edge.
    ImageFondHaut->setGeometry(88, -75, kHeaderArtWidth, 155);
    makeClickable(ImageFondHaut);

    Label1 = named(new QLabel(u"Kelvane"_s, Panel3), u"Label1"_s);
    Label1->setFont(tahoma(24, true));
    Label1->setAlignment(Qt::AlignCenter);
    setTextColour(Label1, colours::hotTrack);

    ImageRch = picture(u":/art/icon-search.svg"_s, u"ImageRch"_s, Panel3);
    ImageCat = picture(u":/art/icon-catalogue.svg"_s, u"ImageCat"_s, Panel3);
    ImageAsG = picture(u":/art/icon-assistant.svg"_s, u"ImageAsG"_s, Panel3);
    ImageRTR = picture(u":/art/icon-home.svg"_s, u"ImageRTR"_s, Panel3);
    makeClickable(ImageRch, u"Moteur de Recherche"_s);
    makeClickable(ImageCat, u"Catalogues"_s);
    makeClickable(ImageAsG, u"Assistant Graphique"_s);
    makeClickable(ImageRTR, u"Page principale"_s);

    LabelEtape = named(new QLabel(u"ETAPE"_s, Panel3), u"LabelEtape"_s);
    LabelEtape->setFont(tahoma(16, true));
    LabelEtape->setAlignment(Qt::AlignCenter);
    setTextColour(LabelEtape, colours::purple);

    Image3 = picture(u":/art/logo.svg"_s, u"Image3"_s, Panel3);
    Image3->setGeometry(0, 1, 81, 79);

    // Positions are given against the 1020 by 81 design. The logo is placed with fixed geometry
    // outside this layout, so it does not move.
    auto *floating = new FloatingLayout(Panel3, kHeaderDesign);
    floating->addFloating(Label1, QRect(224, 6, 398, 60));
    floating->addFloating(ImageRch, QRect(762, 10, 67, 65));
    floating->addFloating(ImageCat, QRect(904, 10, 67, 65));
    floating->addFloating(ImageAsG, QRect(835, 11, 59, 61));
    floating->addFloating(ImageRTR, QRect(102, 6, 66, 65));
    // Three pixels above its design place, clear of the rule along the
    // band's bottom edge.
    floating->addFloating(LabelEtape, QRect(248, 57, 369, 19));

    // The navigation icons and section caption stay hidden on the home page; showSection shows
    // them and ImageRTRClick hides them again.
    for (QWidget *hidden :
         {static_cast<QWidget *>(ImageRch), static_cast<QWidget *>(ImageCat), static_cast<QWidget *>(ImageAsG),
          static_cast<QWidget *>(ImageRTR), static_cast<QWidget *>(LabelEtape)})
        hidden->hide();
}

void TArbre::createHomePage()
{
    Principale->resize(kPageDesign);
    Image4 = named(new PictureBox(u":/art/home.svg"_s, PictureBox::Fit::Stretch, Principale), u"Image4"_s);
    Image4->setContentsMargins(3, 3, 3, 3);

    Label6 = named(new ClickLabel(versionCaption(), Principale), u"Label6"_s);
    setTextColour(Label6, colours::blue);

    Label10 = named(new ClickLabel(u"kelvane.example\nÉdition CEDB/DID\nAvril 2017"_s, Principale), u"Label10"_s);
    Label10->setFont(tahoma(9));
    Label10->setAlignment(Qt::AlignCenter);
    Label10->setWordWrap(true);
    setTextColour(Label10, colours::blue);

    // The fixed 184-pixel height keeps the group box from taking space; Image4 above it gets the
    // stretch.
    GroupBox1 = named(new QGroupBox(u"Recherche"_s, Principale), u"GroupBox1"_s);
    GroupBox1->setFixedHeight(kGroupDesign.height());
    GroupBox1->resize(kGroupDesign);
    GroupBox1->setAutoFillBackground(true);
    QPalette group = GroupBox1->palette();
    group.setColor(QPalette::Window, QColor(240, 251, 255));
    GroupBox1->setPalette(group);
    // QWidget::setStyle does not take ownership, so the proxy style is parented to the group box
    // to be deleted with it.
    auto *captionStyle = new InsetCaptionStyle;
    captionStyle->setParent(GroupBox1);
    GroupBox1->setStyle(captionStyle);

    // The cast holds because emptyPage gave Principale a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(Principale->layout());
    // The banner comes first in the layout, above the picture; tellFolderProblem fills it when the
    // document folder check reports a problem.
    m_folderBanner = named(new Banner(Principale), u"DocumentFolderBanner"_s);
    layout->addWidget(m_folderBanner);
    layout->addWidget(Image4, 1);
    layout->addWidget(GroupBox1);

    Image9 = picture(u":/art/icon-search.svg"_s, u"Image9"_s, GroupBox1);
    Image11 = picture(u":/art/icon-assistant.svg"_s, u"Image11"_s, GroupBox1);
    Image10 = picture(u":/art/icon-catalogue.svg"_s, u"Image10"_s, GroupBox1);
    auto entry = [this](const QString &text, const QString &name, const QColor &colour) {
        auto *label = named(new ClickLabel(text, GroupBox1), name);
        label->setFont(tahoma(16));
        setTextColour(label, colour);
        return label;
    };
    Label2 = entry(u"Moteur de Recherche"_s, u"Label2"_s, colours::blue);
    Label3 = entry(u"Assistant Graphique"_s, u"Label3"_s, colours::blue);
    Label7 = entry(u"Catalogues de références"_s, u"Label7"_s, colours::blue);
    Label4 = entry(QString(), u"Label4"_s, colours::red);
    Image14 = picture(u":/art/icon-document.svg"_s, u"Image14"_s, GroupBox1);
    Label5 = entry(u"Kelvane en Document"_s, u"Label5"_s, colours::blue);
    for (QWidget *clickable : {static_cast<QWidget *>(Image9), static_cast<QWidget *>(Image11),
                               static_cast<QWidget *>(Image10), static_cast<QWidget *>(Image14)})
        makeClickable(clickable);
    Image14->hide();
    Label5->hide();

    // Label6 keeps its design point. Label10 is anchored to the page's left and bottom edges, so
    // it follows the bottom as the page grows.
    auto *pageFloating = new FloatingLayout(Principale, kPageDesign);
    pageFloating->addFloating(Label6, QPoint(784, 0));
    pageFloating->addAnchoredLeftBottom(Label10, QRect(0, 280, 74, 33));

    // Icons, captions and the notice line are placed against the 1020 by 184 group design.
    auto *groupFloating = new FloatingLayout(GroupBox1, kGroupDesign);
    groupFloating->addFloating(Image9, QRect(71, 24, 103, 87));
    groupFloating->addFloating(Image11, QRect(333, 24, 103, 87));
    groupFloating->addFloating(Image10, QRect(595, 24, 103, 87));
    groupFloating->addFloating(Label2, QPoint(51, 111));
    groupFloating->addFloating(Label3, QPoint(314, 111));
    groupFloating->addFloating(Label7, QPoint(577, 111));
    groupFloating->addFloating(Label4, QRect(123, 146, 821, 19));
    groupFloating->addFloating(Image14, QRect(858, 24, 103, 87));
    groupFloating->addFloating(Label5, QPoint(839, 111));
}

void TArbre::createCataloguePage()
{
    PageControl3 = named(new CataloguePageControl(Catalogues), u"PageControl3"_s);
    // Tree and image list are paired Niveau with list 3, Phasage with list 1, Fiches with list 2.
    // Tabs are added in that order, Niveau first, which FormShow selects through NiveauPage.
    TreeViewNiveau = catalogueTree(u"TreeViewNiveau"_s, ImageList3);
    TreeViewECRL = catalogueTree(u"TreeViewECRL"_s, ImageList1);
    TreeViewFiches = catalogueTree(u"TreeViewFiches"_s, ImageList2);
    Niveau = treePage(u"Niveau"_s, TreeViewNiveau);
    Phasage = treePage(u"Phasage"_s, TreeViewECRL);
    Fiches = treePage(u"Fiches"_s, TreeViewFiches);
    PageControl3->addTab(Niveau, u"Niveau Documentaire"_s);
    PageControl3->addTab(Phasage, u"Phasage"_s);
    PageControl3->addTab(Fiches, u"Fiches"_s);
    // The tab bar calls back for each tab it paints; PageControl3DrawTab then draws on the bar's
    // current canvas.
    PageControl3->catalogueTabBar()->setDrawTab([this](int index, bool selected, const QRect &rect) {
        PageControl3DrawTab(PageControl3, index, selected, rect);
    });
    Catalogues->layout()->addWidget(PageControl3);
}

void TArbre::bindHandlers()
{
    // The control's class is deduced from the pointer, so one helper connects both PictureBox and
    // ClickLabel clicked signals. Each handler receives the clicked control as its sender.
    const auto bind = [this](auto *control, void (TArbre::*handler)(QObject *)) {
        connect(control, &std::remove_pointer_t<decltype(control)>::clicked, this,
                [this, control, handler] { (this->*handler)(control); });
    };
    // Clicking the header art opens the search engine, as its accessible description says.
    bind(ImageFondHaut, &TArbre::Label2Click);
    bind(ImageRch, &TArbre::Label2Click);
    bind(Image9, &TArbre::Label2Click);
    bind(Label2, &TArbre::Label2Click);
    bind(ImageAsG, &TArbre::Label3Click);
    bind(Image11, &TArbre::Label3Click);
    bind(Label3, &TArbre::Label3Click);
    bind(Label4, &TArbre::Label3Click);
    bind(Label6, &TArbre::Label3Click);
    bind(Label10, &TArbre::Label3Click);
    bind(ImageCat, &TArbre::Label7Click);
    bind(Image10, &TArbre::Label7Click);
    bind(Label7, &TArbre::Label7Click);
    bind(ImageRTR, &TArbre::ImageRTRClick);
    bind(Image14, &TArbre::Image14Click);
    bind(Label5, &TArbre::Image14Click);

    // Double-click and Return both end in openSelectedDocument on the same tree.
    connect(TreeViewECRL, &CatalogueTreeView::dblClick, this, [this] { TreeViewECRLDblClick(TreeViewECRL); });
    connect(TreeViewFiches, &CatalogueTreeView::dblClick, this, [this] { TreeViewFichesDblClick(TreeViewFiches); });
    connect(TreeViewNiveau, &CatalogueTreeView::dblClick, this, [this] { TreeViewNiveauDblClick(TreeViewNiveau); });
    // Return or Enter on a node opens its document as a double-click does.
    connect(TreeViewECRL, &CatalogueTreeView::enterPressed, this, [this] { TreeViewECRLDblClick(TreeViewECRL); });
    connect(TreeViewFiches, &CatalogueTreeView::enterPressed, this, [this] { TreeViewFichesDblClick(TreeViewFiches); });
    connect(TreeViewNiveau, &CatalogueTreeView::enterPressed, this, [this] { TreeViewNiveauDblClick(TreeViewNiveau); });
}

CatalogueTreeModel *TArbre::niveauModel() const
{
    // The static_cast relies on catalogueTree giving each tree a CatalogueTreeModel; the three
    // accessors are used in showTrees in Niveau, Phasage, Fiches order.
    return static_cast<CatalogueTreeModel *>(unfilteredModel(TreeViewNiveau));
}

CatalogueTreeModel *TArbre::phasageModel() const
{
    return static_cast<CatalogueTreeModel *>(unfilteredModel(TreeViewECRL));
}

CatalogueTreeModel *TArbre::fichesModel() const
{
    return static_cast<CatalogueTreeModel *>(unfilteredModel(TreeViewFiches));
}

void TArbre::showSection(Page page, const QString &caption)
{
    // Switches the stack first, then reveals the header icons and caption that the home page keeps
    // hidden.
    PageControl1->setCurrentIndex(page);
    for (QWidget *shown :
         {static_cast<QWidget *>(ImageRTR), static_cast<QWidget *>(ImageCat), static_cast<QWidget *>(ImageAsG),
          static_cast<QWidget *>(ImageRch), static_cast<QWidget *>(LabelEtape)})
        shown->show();
    LabelEtape->setText(caption);
}

void TArbre::Label2Click(QObject *)
{
    // Sender is ignored. Every control bound here, and the Ctrl+1 shortcut, reach the same
    // section.
    showSection(RechercheSelectivePage, u"MOTEUR DE RECHERCHE"_s);
}

void TArbre::Label3Click(QObject *)
{
    showSection(AssistantsGraphiquesPage, u"ASSISTANT GRAPHIQUE"_s);
}

void TArbre::Label7Click(QObject *)
{
    showSection(CataloguesPage, u"CATALOGUES"_s);
}

void TArbre::ImageRTRClick(QObject *)
{
    // The reverse of showSection: home page, with the navigation icons and caption hidden again.
    PageControl1->setCurrentIndex(PrincipalePage);
    for (QWidget *hidden :
         {static_cast<QWidget *>(ImageRTR), static_cast<QWidget *>(ImageCat), static_cast<QWidget *>(ImageAsG),
          static_cast<QWidget *>(ImageRch), static_cast<QWidget *>(LabelEtape)})
        hidden->hide();
}

void TArbre::Image14Click(QObject *)
{
    // The presentation PDF is looked up by name in the document folder; a failure is shown with
    // the given message.
    showDocument(documentFolderPath(u"Kelvane.pdf"_s), this, u"accès réseau non autorisé ou fichier inexistant"_s);
}

void TArbre::FormResize()
{
    // The assistant page places its picture area and the band over its tab
    // row on its own resizes; it spans the window's width, as the header does.
    GroupBox1->setGeometry(0, GroupBox1->y(), PageControl1->width(), GroupBox1->height());
    // The header art runs on to the window's right edge, however wide.
    const QRect art = ImageFondHaut->geometry();
    // Width is the larger of 1500 and what reaches the band's right edge. At 2000 wide with the
    // art at x 88, that is 1912; at 1020 wide, 932, so 1500 is kept.
    ImageFondHaut->setGeometry(art.x(), art.y(), qMax(kHeaderArtWidth, Panel3->width() - art.x()), art.height());
}

void TArbre::PageControl3DrawTab(QTabWidget *Control, int TabIndex, bool Active, const QRect &Rect)
{
    // Drawing happens only while the tab bar provides a painter; with none, the tab keeps whatever
    // was drawn before.
    QPainter *canvas = PageControl3->catalogueTabBar()->canvas();
    if (!canvas)
        return;
    // The selected tab is filled money green, the others sky blue, each with an 8-point navy
    // caption.
    const QColor fill = Active ? colours::moneyGreen : colours::skyBlue;
    QFont font = Control->font();
    font.setPointSize(8);
    // save and restore keep pen and font changes from leaking into the tab bar's own painting.
    canvas->save();
    canvas->setPen(Qt::NoPen);
    canvas->fillRect(Rect, fill);
    canvas->setFont(font);
    canvas->setPen(colours::navy);
    const QString caption = Control->tabText(TabIndex);
    const QFontMetrics metrics(font);
    const QSize text(metrics.horizontalAdvance(caption), metrics.height());
    // The caption's measured width and height go to tabCaptionOrigin, which may place it
    // differently for the active tab; TextDontClip lets it overflow its measured box.
    const QPoint origin = tabCaptionOrigin(Rect, text, Active);
    canvas->drawText(QRect(origin, text), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, caption);
    canvas->restore();
}

// Runs once, from setVisible, before the window appears. Trees are started, the terms dialog runs
// modally, any tree work is awaited, the pages are reset, then background work is scheduled.
void TArbre::FormShow()
{
    // The trees do not depend on the answer: a module made on this thread
    // has them built on another while the user reads the terms, so that the
    // main window follows "Valider" at once (a start that read the file
    // behind the dialog brings them along).
    if (dmR && !m_treesShown && !m_treeWork)
        buildTreesBehindTerms();
    // Only an unanswered terms dialog is shown; exec blocks here until the user answers it.
    if (Splashs && !Splashs->isAnswered())
        Splashs->exec();
    // A local event loop keeps events flowing while the tree worker, which owns the module,
    // finishes.
    if (m_treeWork && m_treeWork->isBusy()) {
        // The module is the worker's until then: nothing below may touch it.
        QEventLoop wait;
        connect(m_treeWork.get(), &Worker::finished, &wait, &QEventLoop::quit);
        wait.exec();
    }
    // Each start shows the home page, the criteria page of the search and the Niveau tab.
    PageControl1->setCurrentIndex(PrincipalePage);
    m_search->PageControl2->setCurrentIndex(SearchPage::CriteriaPage);
    PageControl3->setCurrentIndex(NiveauPage);
    resetCriteriaList();
    // Without a data module there is nothing to report and no background work to start.
    if (!dmR)
        return;
    // exchange empties the stored error, so it is shown only once.
    if (!m_treeError.isEmpty())
        showErrorBox(this, std::exchange(m_treeError, QString()));
    // The quick search reads every document: once the window is on screen.
    AfterFirstPaint::schedule(this, [this] { startQuickSearch(); });
    // Both jobs wait for the first paint and run in the order scheduled: quick search first, then
    // the library.
    AfterFirstPaint::schedule(this, [this] { m_library->start(); });
}

void TArbre::buildTreesBehindTerms()
{
    // The shared outcome outlives both the job and the finished connection. The job writes into
    // it; the window's slot reads it on the window's thread.
    m_treeWork = std::make_unique<Worker>();
    auto outcome = std::make_shared<StartupOutcome>();
    connect(m_treeWork.get(), &Worker::finished, this,
            [this, outcome] { showTrees(outcome->trees, outcome->treeError); });
    TdmR *module = dmR;
    m_treeWork->start([module, outcome](const std::atomic_bool &stop) { *outcome = prepareStartup(*module, {}, stop); },
                      module);
}

// The three trees arrive in Niveau, Phasage, Fiches order. A null tree leaves its model untouched,
// so one failed tree does not blank the others.
void TArbre::showTrees(const std::array<FrozenTree, 3> &trees, const QString &error)
{
    CatalogueTreeModel *const models[] = {niveauModel(), phasageModel(), fichesModel()};
    for (std::size_t i = 0; i < trees.size(); ++i) {
        if (!trees[i].isNull())
            models[i]->showTree(trees[i]);
    }
    // The error is kept for FormShow to report. The flag stops FormShow from building the trees
    // again.
    m_treeError = error;
    m_treesShown = true;
}

// Stops are requested on each job that exists; the library is also told to stop reading the
// reference. Also called from the destructor.
void TArbre::stopBackgroundWork()
{
    if (m_treeWork)
        m_treeWork->stop();
    if (m_quickWork)
        m_quickWork->stop();
    if (m_library)
        m_library->stopWatching();
}

bool TArbre::isSettingUpQuickSearch() const
{
    // True only while the quick search worker exists and is busy; false before it starts.
    return m_quickWork && m_quickWork->isBusy();
}

void TArbre::createQuickSearch()
{
    // In the band between the title and the navigation icons.
    EditRechercheRapide = new QuickSearchBox(Panel3);
    EditRechercheRapide->setFont(tahoma(11));
    // Relies on createHeader having made Panel3's single FloatingLayout; the box is placed against
    // the header design.
    Panel3->findChild<FloatingLayout *>()->addFloating(EditRechercheRapide, QRect(628, 28, 128, 22));
    // Ctrl+F, or the platform's Find key, focuses the box and selects its text, so typing replaces
    // the last query.
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        EditRechercheRapide->setFocus(Qt::ShortcutFocusReason);
        EditRechercheRapide->selectAll();
    });

    RechercheRapide = emptyPage(u"RechercheRapide"_s);
    // The fifth page in the stack, after the four added by the constructor.
    PageControl1->addWidget(RechercheRapide);
    m_quick = new QuickSearchPage(RechercheRapide);
    RechercheRapide->layout()->addWidget(m_quick);
    m_quick->setDocumentOpener([this](const QString &link) {
        showDocumentLink(link, this, u" accès réseau non autorisé ou fichier inexistant"_s);
    });
    // Escape on the emptied box goes back to the page the typing left.
    struct Left {
        Page page = PrincipalePage;
        QString caption;
    };
    // The page and caption that typing left are shared by the two handlers below.
    auto left = std::make_shared<Left>();
    // textEdited fires only on user edits. The page is recorded only when coming from another
    // page, so further typing on the quick page keeps the first recorded page. From Catalogues,
    // this stores CataloguesPage with "CATALOGUES".
    connect(EditRechercheRapide, &QLineEdit::textEdited, this, [this, left] {
        if (PageControl1->currentIndex() != RechercheRapidePage) {
            *left = {Page(PageControl1->currentIndex()), LabelEtape->text()};
            showSection(RechercheRapidePage, u"RECHERCHE RAPIDE"_s);
        }
    });
    connect(EditRechercheRapide, &QuickSearchBox::leaveRequested, this, [this, left] {
        if (PageControl1->currentIndex() != RechercheRapidePage)
            return;
        // The home page goes through ImageRTRClick so the header icons are hidden again; other
        // pages get back their recorded caption.
        if (left->page == PrincipalePage)
            ImageRTRClick(nullptr);
        else
            showSection(left->page, left->caption);
    });
    m_quick->setSearchBox(EditRechercheRapide);
    connect(EditRechercheRapide, &QuickSearchBox::searchRequested, m_quick, &QuickSearchPage::search);
    connect(m_quick, &QuickSearchPage::indexProgress, EditRechercheRapide, &QuickSearchBox::setProgress);
}

// What the quick search's worker makes, for the window to take.
struct TArbre::QuickSetUp {
    // Filled on the worker thread and read by quickSearchReady on the window's thread. A non-empty
    // error means the other fields may be partly filled.
    std::unique_ptr<fulltext::QuickSearch> search;
    fulltext::ResultFacets facets;
    QString folderProblem;
    QString error;
};

void TArbre::startQuickSearch()
{
    // The documents are read, their fields indexed and the document folder
    // looked at on a thread of their own: the window answers meanwhile, and
    // words typed in the box are searched once that is done. Their text is
    // searched once the index, built after that, holds it.
    if (m_quickWork)
        return;
    const TableColumns *columns = nullptr;
    try {
        // Reading the columns can throw; the error is shown and no worker starts.
        columns = &dmR->ConnexionBD().columns();
    } catch (const DatabaseError &error) {
        showErrorBox(this, error.text());
        return;
    }
    // The current directory is both the document folder that is checked and the base of the text
    // index path.
    const QString folder = QDir::currentPath();
    m_quickSetUp = std::make_unique<QuickSetUp>();
    m_quickWork = std::make_unique<Worker>();
    connect(m_quickWork.get(), &Worker::finished, this, &TArbre::quickSearchReady);
    // The columns stay as they are while the connection lives, which the
    // worker does not outlast (stopBackgroundWork()).
    m_quickWork->start([setUp = m_quickSetUp.get(), columns, folder,
                        indexPath = fulltext::TextIndex::pathFor(folder)](const std::atomic_bool &stop) {
        try {
            fulltext::DocumentList documents = fulltext::readDocumentList(*columns);
            // Stop is checked between stages, so a stop leaves the set-up with only the stages
            // done so far.
            if (stop)
                return;
            QStringList links;
            links.reserve(documents.size());
            for (qsizetype d = 0; d < documents.size(); ++d)
                links.append(documents.field(d, fulltext::DocumentList::Link));
            // Every document's link is collected to check the folder, then the list is cleared
            // before facets are read.
            setUp->folderProblem = documentFolderProblem(folder, links);
            links.clear();
            if (stop)
                return;
            setUp->facets = fulltext::ResultFacets(fulltext::readFacetFields(*columns));
            if (stop)
                return;
            // The document list is moved into the search, so it must be the last stage that uses
            // it.
            setUp->search = std::make_unique<fulltext::QuickSearch>(std::move(documents), indexPath);
        } catch (const DatabaseError &error) {
            setUp->error = error.text();
        }
    });
}

void TArbre::quickSearchReady()
{
    // The set-up is taken out of the member and freed when this function returns.
    const std::unique_ptr<QuickSetUp> setUp = std::move(m_quickSetUp);
    // On an error, no search is installed, the folder banner is not shown, and indexing does not
    // start.
    if (!setUp->error.isEmpty()) {
        showErrorBox(this, setUp->error);
        return;
    }
    tellFolderProblem(setUp->folderProblem);
    m_quick->setSearch(dmR->ConnexionBD(), QDir::currentPath(), std::move(setUp->search), std::move(setUp->facets));
    // Indexing is queued for the event loop rather than run here, so the page is set up and the
    // window repainted first.
    QTimer::singleShot(0, m_quick, &QuickSearchPage::startIndexing);
}

void TArbre::checkDocumentFolder(const QStringList &links)
{
    // Only the first folder check is reported.
    if (!m_folderChecked)
        tellFolderProblem(documentFolderProblem(QDir::currentPath(), links));
}

void TArbre::tellFolderProblem(const QString &problem)
{
    // The first call decides, even with an empty problem. A check that finds nothing still blocks
    // any later banner.
    if (m_folderChecked)
        return;
    m_folderChecked = true;
    if (!problem.isEmpty())
        m_folderBanner->showText(problem);
}

void TArbre::resetCriteriaList()
{
    m_search->resetCriteriaList();
}

void TArbre::setDataModule(TdmR *module)
{
    // The search and assistant pages both receive the module; the catalogue trees and quick search
    // reach it through dmR instead.
    m_search->setDataModule(module);
    m_assistant->setDataModule(module);
}

void TArbre::LancerRechAssistantGraph(const QString &AssGraphRub)
{
    m_assistant->LancerRechAssistantGraph(AssGraphRub);
}

void TArbre::selectionChoix()
{
    m_search->selectionChoix();
}

void TArbre::TreeViewECRLDblClick(QObject *)
{
    openSelectedDocument(TreeViewECRL);
}

void TArbre::TreeViewFichesDblClick(QObject *)
{
    openSelectedDocument(TreeViewFiches);
}

void TArbre::TreeViewNiveauDblClick(QObject *)
{
    openSelectedDocument(TreeViewNiveau);
}

void TArbre::openSelectedDocument(QTreeView *tree)
{
    // The link travels with the node: never cut out of the caption.
    const QModelIndexList selected = tree->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // The link is read from the model's LinkRole, not parsed from the displayed caption.
    const QString link = selected.first().data(CatalogueTreeModel::LinkRole).toString();
    if (link.isEmpty())
        return;
    showDocumentLink(link, this, u" accès réseau non autorisé ou fichier inexistant"_s);
}

void TArbre::setVisible(bool visible)
{
    // FormShow runs once, on the first show, and before QWidget::setVisible, so the terms dialog
    // and tree wait come before the window appears.
    if (visible && !m_shown) {
        m_shown = true;
        FormShow();
    }
    QWidget::setVisible(visible);
}

void TArbre::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first; FormResize then reads the new widths of the page stack and
    // header.
    QWidget::resizeEvent(event);
    FormResize();
}

} // namespace kelvane
