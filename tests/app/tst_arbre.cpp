// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ImageList.h"
#include "app/MainWindow.h"
#include "app/TextFader.h"
#include "assistant/AssistantPage.h"
#include "catalogues/CatalogueFilter.h"
#include "catalogues/CatalogueTabs.h"
#include "catalogues/CatalogueTreeModel.h"
#include "catalogues/CatalogueTreeView.h"
#include "data/DocumentOpener.h"
#include "ModalCatcher.h"
#include "RecordingLauncher.h"
#include "search/SearchPage.h"
#include "widgets/ClickLabel.h"
#include "widgets/Colours.h"
#include "widgets/PictureBox.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// Looks the name up among every descendant of the window, not only its direct children. A missing
// name stops the whole run through qFatal instead of returning null, so callers can use the result
// at once.
QWidget *control(TArbre &arbre, const QString &name)
{
    auto *widget = arbre.findChild<QWidget *>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

// True only when all five section controls are visible. isVisible also needs every ancestor shown,
// so this check is meaningful only after the window is shown.
bool sectionControlsVisible(TArbre &arbre)
{
    return arbre.ImageRTR->isVisible() && arbre.ImageCat->isVisible() && arbre.ImageAsG->isVisible()
           && arbre.ImageRch->isVisible() && arbre.LabelEtape->isVisible();
}

// isHidden reflects only each control's own hidden flag, so frame can use this on a window that
// was never shown. It is not the negation of sectionControlsVisible: a control in an unshown
// window is neither visible nor hidden.
bool sectionControlsHidden(TArbre &arbre)
{
    return arbre.ImageRTR->isHidden() && arbre.ImageCat->isHidden() && arbre.ImageAsG->isHidden()
           && arbre.ImageRch->isHidden() && arbre.LabelEtape->isHidden();
}

// Centre of a control as a fraction of its container.
QPointF centreFraction(QWidget *widget)
{
    // Uses floating-point division so fractions below one pixel survive. For example, a control
    // 100 wide at x=450 in a 1000-wide parent gives (450 + 50) / 1000 = 0.5.
    const QRect g = widget->geometry();
    const QSize c = widget->parentWidget()->size();
    return {(g.x() + g.width() / 2.0) / c.width(), (g.y() + g.height() / 2.0) / c.height()};
}

// Leftmost column of tab index whose pixels differ from the fill: the caption.
int captionLeft(const QImage &bar, const QRect &tab, const QColor &fill)
{
    // Scans column by column from the left, each column from top to bottom, and stops at the first
    // pixel not exactly equal to the fill. Antialiased caption edges therefore count. The result
    // is -1 when the whole tab is fill.
    for (int x = tab.left(); x <= tab.right(); ++x)
        for (int y = tab.top(); y <= tab.bottom(); ++y)
            if (bar.pixelColor(x, y) != fill)
                return x;
    return -1;
}

// What the desktop delivers for a double-click: press, release, then the
// second press followed by the double-click itself.
void realDoubleClick(QWidget *widget, QPoint at)
{
    // All five events go to the same point, so the sequence lands on one node. The last release
    // ends the second press, so no button stays held for the next step.
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name, and cleanup runs after each test function.
class TstArbre : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // doubleClick and productDocument install a launcher that points at their local QStringList.
    // Removing it here stops that launcher from reaching later tests, and stops it from outliving
    // the list it writes to.
    void cleanup() { setDesktopLauncher(nullptr); }
    void frame();
    void navigation_data();
    void navigation();
    void tabCaptionOrigin_data();
    void tabCaptionOrigin();
    void tabDrawing();
    void floatingControls();
    void assistantSizingRule_data();
    void assistantSizingRule();
    void formShowResetsPages();
    void doubleClick_data();
    void doubleClick();
    void tabReachesTheEntries_data();
    void tabReachesTheEntries();
    void keyboardEntries_data();
    void keyboardEntries();
    void sectionShortcuts_data();
    void sectionShortcuts();
    void everyControlIsNamed();
    void nothingOverlapsAtTheSmallestSize();
    void productDocument_data();
    void productDocument();
};

// Checks the window as built, without showing it.
void TstArbre::frame()
{
    TArbre arbre;
    QCOMPARE(arbre.windowTitle(), u"Kelvane"_s);
    QCOMPARE(arbre.size(), QSize(1020, 632));
    QCOMPARE(arbre.font().pixelSize(), 11);
    QCOMPARE(arbre.Label1->text(), u"Kelvane"_s);
    QCOMPARE(arbre.Label1->font().pixelSize(), 24);
    QVERIFY(arbre.Label1->font().bold());
    QCOMPARE(arbre.LabelEtape->text(), u"ETAPE"_s);
    QVERIFY(sectionControlsHidden(arbre));
    QCOMPARE(arbre.ImageRch->toolTip(), u"Moteur de Recherche"_s);
    QCOMPARE(arbre.ImageCat->toolTip(), u"Catalogues"_s);
    QCOMPARE(arbre.ImageAsG->toolTip(), u"Assistant Graphique"_s);
    QCOMPARE(arbre.ImageRTR->toolTip(), u"Page principale"_s);
    QCOMPARE(arbre.ImageRch->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(arbre.Panel3->height(), 81);
    QCOMPARE(arbre.TextFad01->height(), 16);
    QCOMPARE(arbre.TextFad01->lines().size(), 6);
    QCOMPARE(arbre.TextFad01->pace().holdMs, 2000);

    // The order matters because the other tests index PageControl1 through the TArbre page
    // constants.
    QStringList pages;
    for (int i = 0; i < arbre.PageControl1->count(); ++i)
        pages.append(arbre.PageControl1->widget(i)->objectName());
    QCOMPARE(pages, (QStringList{u"Principale"_s, u"Catalogues"_s, u"AssistantsGraphiques"_s,
                                 u"RechercheSelective"_s, u"RechercheRapide"_s, u"MesDocuments"_s,
                                 u"Nouveautes"_s}));
    QCOMPARE(arbre.AssistantsGraphiques->layout()->contentsMargins(), QMargins());
    QCOMPARE(arbre.RechercheSelective->layout()->contentsMargins(), QMargins());

    QCOMPARE(arbre.Label6->text(), u"Version 3.0.0.0"_s);
    QVERIFY(arbre.Label10->text().endsWith(u"\nAvril 2017"_s));
    QCOMPARE(arbre.GroupBox1->title(), u"Recherche"_s);
    QCOMPARE(arbre.GroupBox1->height(), 184);
    QCOMPARE(arbre.Label2->text(), u"Moteur de Recherche"_s);
    QCOMPARE(arbre.Label3->text(), u"Assistant Graphique"_s);
    QCOMPARE(arbre.Label7->text(), u"Catalogues de références"_s);
    // Label4 has no text, yet navigation still expects a click on it to open the assistant.
    QCOMPARE(arbre.Label4->text(), QString());
    QCOMPARE(arbre.Label5->text(), u"Kelvane en Document"_s);
    // Both start hidden; productDocument checks that a click on either still reaches its handler.
    QVERIFY(arbre.Image14->isHidden());
    QVERIFY(arbre.Label5->isHidden());

    QStringList tabs;
    for (int i = 0; i < arbre.PageControl3->count(); ++i)
        tabs.append(arbre.PageControl3->widget(i)->objectName() + u'=' + arbre.PageControl3->tabText(i));
    QCOMPARE(tabs, (QStringList{u"Niveau=Niveau Documentaire"_s, u"Phasage=Phasage"_s, u"Fiches=Fiches"_s}));
    for (CatalogueTreeView *tree : {arbre.TreeViewNiveau, arbre.TreeViewECRL, arbre.TreeViewFiches}) {
        QCOMPARE(tree->font().pixelSize(), 17);
        QCOMPARE(tree->indentation(), 19);
        // The catalogue, seen through the filter of the box above the tree.
        QVERIFY(qobject_cast<CatalogueFilter *>(tree->model()));
        QVERIFY(qobject_cast<CatalogueTreeModel *>(unfilteredModel(tree)));
    }
    // The first image is drawn 16 pixels square at ratio 1.0; the next check asks for ratio 2.0.
    QCOMPARE(arbre.ImageList1->images().size(), 9);
    QCOMPARE(arbre.ImageList1->images().first().pixmap(QSize(16, 16), 1.0).size(), QSize(16, 16));
    // Drawn from the vectors at the pixel ratio asked: 32 device pixels at 200 %.
    QCOMPARE(arbre.ImageList1->images().first().pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32));
    // ImageList1 draws through its mask (the corners stay transparent), the
    // two others draw each picture whole, on its opaque background.
    const auto corner = [](const TImageList *list) {
        // Samples the top-left pixel of the first image at 16×16 and ratio 1.0, where the mask, if
        // there is one, leaves a hole.
        return list->images().first().pixmap(QSize(16, 16), 1.0).toImage().pixelColor(0, 0);
    };
    QCOMPARE(corner(arbre.ImageList1).alpha(), 0);
    QCOMPARE(corner(arbre.ImageList2), QColor(Qt::white));
    QCOMPARE(corner(arbre.ImageList3), QColor(Qt::white));
    QVERIFY(arbre.ImageList1->masked() && !arbre.ImageList2->masked() && !arbre.ImageList3->masked());
    // A top-level node with no link still gets an icon, read through the model's decoration role.
    arbre.fichesModel()->append(NoNode, u"Fiche"_s);
    QVERIFY(!arbre.fichesModel()->index(0, 0).data(Qt::DecorationRole).isNull());
}

// Each row gives the controls clicked in order, the PageControl1 index expected afterwards, and
// the LabelEtape text. Several controls lead to each section.
void TstArbre::navigation_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("etape"); // empty: home state
    const QString search = u"MOTEUR DE RECHERCHE"_s, assistant = u"ASSISTANT GRAPHIQUE"_s,
                  catalogues = u"CATALOGUES"_s;
    const int home = TArbre::PrincipalePage, cataloguePage = TArbre::CataloguesPage,
              assistantPage = TArbre::AssistantsGraphiquesPage, searchPage = TArbre::RechercheSelectivePage;
    QTest::newRow("start") << QStringList{} << home << QString();
    for (const char *name : {"Label2", "Image9", "ImageFondHaut"})
        QTest::newRow(name) << QStringList{QString::fromLatin1(name)} << searchPage << search;
    for (const char *name : {"Label3", "Image11", "Label4", "Label6", "Label10"})
        QTest::newRow(name) << QStringList{QString::fromLatin1(name)} << assistantPage << assistant;
    for (const char *name : {"Label7", "Image10"})
        QTest::newRow(name) << QStringList{QString::fromLatin1(name)} << cataloguePage << catalogues;
    // ImageRTR is only visible inside a section, so a section is entered first.
    QTest::newRow("section then home") << QStringList{u"Label7"_s, u"ImageRTR"_s} << home << QString();
    QTest::newRow("home then another section")
        << QStringList{u"Label7"_s, u"ImageRTR"_s, u"Label3"_s} << assistantPage << assistant;
    // Clicking the icon of the section already shown leaves it shown.
    QTest::newRow("same section again") << QStringList{u"Label2"_s, u"ImageRch"_s} << searchPage << search;
    QTest::newRow("icon to assistant") << QStringList{u"Label2"_s, u"ImageAsG"_s} << assistantPage << assistant;
    QTest::newRow("icon to catalogues") << QStringList{u"Label3"_s, u"ImageCat"_s} << cataloguePage << catalogues;
    QTest::newRow("icon to search") << QStringList{u"Label7"_s, u"ImageRch"_s} << searchPage << search;
    QTest::newRow("header background in a section")
        << QStringList{u"Label7"_s, u"ImageFondHaut"_s} << searchPage << search;
}

// Starts from a fresh window for each row, so earlier rows leave no state behind.
void TstArbre::navigation()
{
    QFETCH(QStringList, clicks);
    QFETCH(int, page);
    QFETCH(QString, etape);
    TArbre arbre;
    arbre.show();
    // A control that is not visible fails the row, instead of quietly receiving a click it could
    // never get.
    for (const QString &name : clicks) {
        QWidget *target = control(arbre, name);
        QVERIFY2(target->isVisible(), qPrintable(name + u" is not reachable"_s));
        // The header background lies under the title and icons: click a free corner of it.
        const QPoint at = name == u"ImageFondHaut" ? QPoint(10, 77) : target->rect().center();
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
    }
    QCOMPARE(arbre.PageControl1->currentIndex(), page);
    if (etape.isEmpty()) {
        QVERIFY(sectionControlsHidden(arbre));
    } else {
        QVERIFY(sectionControlsVisible(arbre));
        QCOMPARE(arbre.LabelEtape->text(), etape);
    }
}

// The rows expect x = tab.x + (tab.width − text.width) / 2 and y = tab.y + (tab.height −
// text.height) / 2, using integer division. A selected tab adds 4 to x.
void TstArbre::tabCaptionOrigin_data()
{
    QTest::addColumn<QRect>("tab");
    QTest::addColumn<QSize>("text");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QPoint>("origin");
    // (200 − 50) / 2 = 75, and (20 − 13) / 2 = 3 once the half is dropped.
    QTest::newRow("centred") << QRect(0, 0, 200, 20) << QSize(50, 13) << false << QPoint(75, 3);
    QTest::newRow("selected, 4 right") << QRect(0, 0, 200, 20) << QSize(50, 13) << true << QPoint(79, 3);
    // 200 + (200 − 51) / 2 = 200 + 74 = 274, and 2 + (21 − 12) / 2 = 2 + 4 = 6.
    QTest::newRow("odd remainder truncates") << QRect(200, 2, 200, 21) << QSize(51, 12) << false
                                              << QPoint(274, 6);
    // (200 − 211) / 2 = −11 / 2, which C++ integer division truncates toward zero to −5.
    QTest::newRow("wider than tab, toward zero") << QRect(0, 0, 200, 20) << QSize(211, 13) << false
                                                 << QPoint(-5, 3);
}

// The helper is a free function, so it is checked without any window.
void TstArbre::tabCaptionOrigin()
{
    QFETCH(QRect, tab);
    QFETCH(QSize, text);
    QFETCH(bool, selected);
    QFETCH(QPoint, origin);
    QCOMPARE(kelvane::tabCaptionOrigin(tab, text, selected), origin);
}

void TstArbre::tabDrawing()
{
    TArbre arbre;
    arbre.show();
    // Calls the slot directly to open the catalogues section and make the tab bar visible.
    arbre.Label7Click(arbre.Label7);
    QTabBar *bar = arbre.PageControl3->tabBar();
    QTRY_VERIFY(bar->isVisible());
    // Every tab is a fixed 200 pixels wide, whatever its caption.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(bar->tabRect(i).width(), 200);

    // Grabs the bar again on each call, because the colours change with the selection. The pixel 2
    // in from the tab's corner avoids the border.
    const auto probe = [&](int tab) {
        const QImage image = bar->grab().toImage();
        return image.pixelColor(bar->tabRect(tab).topLeft() + QPoint(2, 2));
    };
    // The selected tab is filled moneyGreen and the others skyBlue.
    QCOMPARE(probe(0), colours::moneyGreen);
    QCOMPARE(probe(1), colours::skyBlue);
    QCOMPARE(probe(2), colours::skyBlue);
    // Tab 0 is selected here, so its fill is moneyGreen.
    const int selectedLeft = captionLeft(bar->grab().toImage(), bar->tabRect(0), colours::moneyGreen);

    arbre.PageControl3->setCurrentIndex(TArbre::PhasagePage);
    QCOMPARE(probe(0), colours::skyBlue);
    QCOMPARE(probe(1), colours::moneyGreen);
    QCOMPARE(probe(2), colours::skyBlue);
    // After the switch tab 0 is unselected, so the fill to skip is skyBlue.
    const int unselectedLeft = captionLeft(bar->grab().toImage(), bar->tabRect(0), colours::skyBlue);
    // Rules out −1 (no caption found) before the difference below is taken.
    QVERIFY(unselectedLeft > 0);
    // Matches the 4-pixel shift of the selected row in tabCaptionOrigin_data.
    QCOMPARE(selectedLeft - unselectedLeft, 4);
}

void TstArbre::floatingControls()
{
    TArbre arbre;
    arbre.show();
    const QList<QWidget *> floating = {arbre.Label1, arbre.ImageRch, arbre.ImageCat, arbre.ImageAsG, arbre.ImageRTR,
                                       arbre.LabelEtape, arbre.Label6, arbre.Image9, arbre.Image11, arbre.Image10,
                                       arbre.Label2, arbre.Label3, arbre.Label7, arbre.Label4, arbre.Label5,
                                       arbre.Image14};
    // Records each control's centre fraction and size at the design size, before any resize.
    QList<QPointF> atDesign;
    QList<QSize> sizes;
    for (QWidget *w : floating) {
        atDesign.append(centreFraction(w));
        sizes.append(w->size());
    }
    // Label10's top, measured from the bottom of its page, which must survive the resize.
    const int label10FromBottom = arbre.Principale->height() - arbre.Label10->y();
    QCOMPARE(arbre.ImageFondHaut->geometry(), QRect(88, -75, 1500, 155));

    // Resizing can finish asynchronously, so the next line waits until the size has been applied.
    arbre.resize(1400, 900);
    QTRY_COMPARE(arbre.size(), QSize(1400, 900));
    for (int i = 0; i < floating.size(); ++i) {
        QWidget *w = floating.at(i);
        const QPointF now = centreFraction(w);
        const QSize container = w->parentWidget()->size();
        // The tolerance is one pixel expressed as a fraction of the container. A 1400-wide
        // container, for example, allows 1/1400.
        QVERIFY2(qAbs(now.x() - atDesign.at(i).x()) <= 1.0 / container.width(), qPrintable(w->objectName()));
        QVERIFY2(qAbs(now.y() - atDesign.at(i).y()) <= 1.0 / container.height(), qPrintable(w->objectName()));
        // Controls move with the window but keep their size.
        QCOMPARE(w->size(), sizes.at(i));
    }
    // GroupBox1 stretches across the full width, and Label10 stays pinned to the bottom-left
    // corner.
    QCOMPARE(arbre.GroupBox1->x(), 0);
    QCOMPARE(arbre.GroupBox1->width(), arbre.PageControl1->width());
    QCOMPARE(arbre.Principale->height() - arbre.Label10->y(), label10FromBottom);
    QCOMPARE(arbre.Label10->x(), 0);
    // The header background neither moves nor grows with the window.
    QCOMPARE(arbre.ImageFondHaut->geometry(), QRect(88, -75, 1500, 155));
    QCOMPARE(arbre.Image3->geometry(), QRect(0, 1, 81, 79));
}

// The assistant page has to fit the window both when the resize happens while it is shown and when
// it happens before it is first shown.
void TstArbre::assistantSizingRule_data()
{
    QTest::addColumn<bool>("resizedInSection");
    QTest::newRow("resized while shown") << true;
    QTest::newRow("resized at home, then shown") << false;
}

// Label3Click receives a null sender here, so it must not depend on one.
void TstArbre::assistantSizingRule()
{
    QFETCH(bool, resizedInSection);
    TArbre arbre;
    arbre.show();
    if (resizedInSection)
        arbre.Label3Click(nullptr);
    arbre.resize(1300, 700);
    // Waits until Panel3 has taken the new width, which shows the layout has reached the header.
    QTRY_COMPARE(arbre.Panel3->width(), 1300);
    // In the first row the section is already open, so this click reopens the same section.
    arbre.Label3Click(nullptr);

    const AssistantPage *page = arbre.assistantPage();
    // The page fills its tab in PageControl1 once its layout has settled.
    QTRY_COMPARE(page->size(), arbre.AssistantsGraphiques->size());
    // The picture area spans the header band's width and reaches down to the
    // thumbnail strip; the 26-pixel band covers the tab row.
    const QWidget *pictures = page->PageControlAssGrp;
    // Compared in window coordinates, because the picture area and Panel3 have different parents.
    QCOMPARE(pictures->mapTo(&arbre, QPoint(0, 0)).x(), arbre.Panel3->x());
    QCOMPARE(pictures->geometry(), QRect(0, 0, arbre.Panel3->width(), page->Panel2->y()));
    // The thumbnail strip is 85 pixels tall, sits at the bottom and spans the full 1300 pixels.
    QCOMPARE(page->Panel2->geometry(), QRect(0, page->height() - 85, 1300, 85));
    QCOMPARE(page->Panel4->geometry(), QRect(0, 0, arbre.Panel3->width(), 26));
    // At half the band's height (13 of 26), the topmost child is Panel4, so the band lies over the
    // picture area's tab row.
    QCOMPARE(page->childAt(page->width() / 2, 13), page->Panel4);
}

// Moves every page and search state away from its default before the first show.
void TstArbre::formShowResetsPages()
{
    TArbre arbre;
    auto *pageControl2 = arbre.findChild<QTabWidget *>(u"PageControl2"_s);
    auto *grid = arbre.findChild<QTableWidget *>(u"StringGrid1"_s);
    QVERIFY(pageControl2 && grid);
    pageControl2->setCurrentIndex(SearchPage::ResultsPage);
    grid->setRowCount(4);
    arbre.PageControl1->setCurrentIndex(TArbre::AssistantsGraphiquesPage);
    arbre.PageControl3->setCurrentIndex(TArbre::FichesPage);
    arbre.searchPage()->jsel = 3;
    arbre.searchPage()->incr = 5;

    // The first show puts everything back to its default.
    arbre.show();
    QCOMPARE(arbre.PageControl1->currentIndex(), int(TArbre::PrincipalePage));
    QCOMPARE(pageControl2->currentIndex(), int(SearchPage::CriteriaPage));
    QCOMPARE(arbre.PageControl3->currentIndex(), int(TArbre::NiveauPage));
    // A single row remains, holding the three header captions.
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->item(0, 0)->text(), u"Liaison"_s);
    QCOMPARE(grid->item(0, 1)->text(), u"Champs de critère"_s);
    QCOMPARE(grid->item(0, 2)->text(), u"Condition de critère"_s);
    QCOMPARE(arbre.searchPage()->jsel, 0);
    QCOMPARE(arbre.searchPage()->incr, 0);

    // Only the first show runs it.
    arbre.PageControl1->setCurrentIndex(TArbre::CataloguesPage);
    // The second show must keep the page chosen after the first one.
    arbre.hide();
    arbre.show();
    QCOMPARE(arbre.PageControl1->currentIndex(), int(TArbre::CataloguesPage));
}

// Row numbers refer to the top-level nodes appended in doubleClick: 0 is a category with one
// child, 1 links DTR-1, 2 has no link, 3 links NF [P] 18 and 4 links ABSENT.
void TstArbre::doubleClick_data()
{
    QTest::addColumn<QString>("tree");
    QTest::addColumn<int>("row");        // top-level row double-clicked, or current when a key is pressed
    QTest::addColumn<int>("key");        // 0: a double-click; else the key pressed on the current node
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<bool>("message");
    // The expected paths are this folder prefix followed by the file name.
    const QString doc = documentFolderPath(QString());
    for (const char *tree : {"TreeViewNiveau", "TreeViewECRL", "TreeViewFiches"}) {
        const QString name = QString::fromLatin1(tree);
        const QStringList dtr{doc + u"DTR-1.pdf"_s};
        // Every tree opens a linked document, by a double-click and by Return or Enter.
        QTest::addRow("%s document", tree) << name << 1 << 0 << dtr << false;
        QTest::addRow("%s document, Return", tree) << name << 1 << int(Qt::Key_Return) << dtr << false;
        QTest::addRow("%s document, Enter", tree) << name << 1 << int(Qt::Key_Enter) << dtr << false;
    }
    // A category opens nothing.
    QTest::newRow("category") << u"TreeViewECRL"_s << 0 << 0 << QStringList{} << false;
    QTest::newRow("category, Return") << u"TreeViewECRL"_s << 0 << int(Qt::Key_Return) << QStringList{} << false;
    // The link comes from the third argument of append, not from brackets in the title, so this
    // node opens nothing.
    QTest::newRow("no link, [ in title") << u"TreeViewECRL"_s << 2 << 0 << QStringList{} << false;
    // Brackets inside the link name itself still yield the full file name.
    QTest::newRow("link with [") << u"TreeViewFiches"_s << 3 << 0 << QStringList{doc + u"NF [P] 18.pdf"_s} << false;
    // The launcher is still asked to open the file and records the path. It then reports failure
    // because the file does not exist, which produces one message.
    QTest::newRow("missing file") << u"TreeViewNiveau"_s << 4 << 0 << QStringList{doc + u"ABSENT.pdf"_s} << true;
    QTest::newRow("missing file, Return")
        << u"TreeViewNiveau"_s << 4 << int(Qt::Key_Return) << QStringList{doc + u"ABSENT.pdf"_s} << true;
}

void TstArbre::doubleClick()
{
    QFETCH(QString, tree);
    QFETCH(int, row);
    QFETCH(int, key);
    QFETCH(QStringList, opened);
    QFETCH(bool, message);

    // The temporary folder becomes the working directory, so the relative doc folder resolves
    // inside it.
    QTemporaryDir dir;
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(QDir().mkpath(u"doc"_s));
    // Creates empty DTR-1 and NF [P] 18 files. ABSENT is never created, so its open fails.
    for (const QString &name : {u"DTR-1"_s, u"NF [P] 18"_s}) {
        QFile file(documentPath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QStringList seen;
    // Records every path the window asks the desktop to open; cleanup removes the launcher
    // afterwards.
    setDesktopLauncher(std::make_unique<RecordingLauncher>(&seen));
    // Answers any message box so that a modal box cannot block the test, and keeps what it showed.
    ModalCatcher messages;

    TArbre arbre;
    auto *view = arbre.findChild<CatalogueTreeView *>(tree);
    // Filled underneath the tree's filter, shown through it.
    auto *model = static_cast<CatalogueTreeModel *>(unfilteredModel(view));
    // The returned node is used as the parent of the next append.
    const TreeNode category = model->append(NoNode, u"Gros oeuvre"_s);
    model->append(category, u"Inside ***** [ DTR-1 ] *****"_s, u"DTR-1"_s);
    model->append(NoNode, u"DTR B.C 2.48 ***** [ DTR-1 ] *****"_s, u"DTR-1"_s);
    model->append(NoNode, u"Règles [annexe] sans lien à lire"_s);
    model->append(NoNode, u"Norme ***** [ NF [P] 18 ] *****"_s, u"NF [P] 18"_s);
    model->append(NoNode, u"Absent ***** [ ABSENT ] *****"_s, u"ABSENT"_s);

    arbre.show();
    arbre.Label7Click(arbre.Label7);
    // Selects the tab holding this tree, so the tree is on screen before it is clicked.
    arbre.PageControl3->setCurrentWidget(view->parentWidget());
    QTRY_VERIFY(view->isVisible());
    const QModelIndex index = view->model()->index(row, 0);
    // Kept so the expansion state can be compared after a double-click.
    const bool expandedBefore = view->isExpanded(index);
    if (key != 0) {
        // Reached from the keyboard: the node made current, then the key.
        view->setFocus();
        view->setCurrentIndex(index);
        // The Enter key is on the keypad, so it is sent with the keypad modifier.
        QTest::keyClick(view, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    } else {
        realDoubleClick(view->viewport(), view->visualRect(index).center());
    }
    // The catcher polls on a 5 ms timer, so a box is recorded only after the event loop has run;
    // QTRY_COMPARE keeps the loop running.
    if (message)
        QTRY_COMPARE(messages.boxes.size(), 1);
    // Restored before any comparison, because a failing QCOMPARE returns at once and would
    // otherwise leave the working directory inside the temporary folder.
    QDir::setCurrent(saved);

    QCOMPARE(seen, opened);
    QCOMPARE(messages.boxes.size(), message ? 1 : 0);
    if (message) {
        // The path looked for on a second line.
        QCOMPARE(messages.boxes.first().text, u" accès réseau non autorisé ou fichier inexistant\n"_s
                                                  + QDir::toNativeSeparators(dir.filePath(u"doc/ABSENT.pdf"_s)));
        QCOMPARE(messages.boxes.first().title, u"Kelvane"_s);
        QCOMPARE(messages.boxes.first().icon, QMessageBox::NoIcon);
        // The box belongs to the main window.
        QCOMPARE(messages.boxes.first().parent.data(), &arbre);
    }
    // Expansion and empty-space clicks are checked only for mouse rows.
    if (key != 0)
        return;
    // Only a node with children can expand; the check sees the tree's own toggle still work.
    if (view->model()->rowCount(index) > 0)
        QCOMPARE(view->isExpanded(index), !expandedBefore); // the tree's own expanding stays

    // A double-click on empty space acts on the selected node again.
    seen.clear();
    // Five pixels in from the viewport's bottom-left, below the five rows, so no node is hit.
    realDoubleClick(view->viewport(), QPoint(5, view->viewport()->height() - 5));
    // The node selected by the first double-click is opened again, once for each path opened the
    // first time.
    QCOMPARE(seen.size(), opened.size());
}

void TstArbre::tabReachesTheEntries_data()
{
    QTest::addColumn<QString>("section"); // control clicked first; empty: home
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("home") << QString() << QStringList{u"Label2"_s, u"Label3"_s, u"Label7"_s};
    QTest::newRow("section") << u"Label7"_s
                             << QStringList{u"ImageRTR"_s, u"ImageRch"_s, u"ImageAsG"_s, u"ImageCat"_s};
}

// Each named entry must be reachable with the Tab key from where the section leaves the window.
void TstArbre::tabReachesTheEntries()
{
    QFETCH(QString, section);
    QFETCH(QStringList, entries);
    TArbre arbre;
    arbre.show();
    // Key events reach the focus widget only once the window is active, so the test waits for
    // that.
    QApplication::setActiveWindow(&arbre);
    QVERIFY(QTest::qWaitForWindowActive(&arbre));
    if (!section.isEmpty())
        QTest::mouseClick(control(arbre, section), Qt::LeftButton);
    // Tab round the whole window, noting every control the focus lands on.
    QSet<QString> reached;
    arbre.setFocus(Qt::TabFocusReason);
    // 200 Tab presses go round the window more than once. Each press is sent to whichever widget
    // holds the focus at that moment.
    for (int i = 0; i < 200; ++i) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        reached.insert(focus->objectName());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    for (const QString &entry : entries)
        QVERIFY2(reached.contains(entry), qPrintable(entry + u" is not reached with Tab"_s));
}

void TstArbre::keyboardEntries_data()
{
    QTest::addColumn<QString>("section"); // control clicked first; empty: home
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("page");
    const int search = TArbre::RechercheSelectivePage;
    const int assistant = TArbre::AssistantsGraphiquesPage;
    const int catalogues = TArbre::CataloguesPage;
    const int home = TArbre::PrincipalePage;
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Space)}) {
        // The key's readable name goes into the row name, so each key is reported separately.
        const QByteArray k = QKeySequence(key).toString().toLatin1();
        QTest::addRow("Label2 %s", k.constData()) << QString() << u"Label2"_s << key << search;
        QTest::addRow("Label3 %s", k.constData()) << QString() << u"Label3"_s << key << assistant;
        QTest::addRow("Label7 %s", k.constData()) << QString() << u"Label7"_s << key << catalogues;
        // The header icons are hidden at home, so these rows open a section first.
        QTest::addRow("ImageRTR %s", k.constData()) << u"Label7"_s << u"ImageRTR"_s << key << home;
        QTest::addRow("ImageRch %s", k.constData()) << u"Label7"_s << u"ImageRch"_s << key << search;
        QTest::addRow("ImageAsG %s", k.constData()) << u"Label7"_s << u"ImageAsG"_s << key << assistant;
        // Starts from a section other than catalogues, so the page change can be seen.
        QTest::addRow("ImageCat %s", k.constData()) << u"Label2"_s << u"ImageCat"_s << key << catalogues;
    }
}

void TstArbre::keyboardEntries()
{
    QFETCH(QString, section);
    QFETCH(QString, entry);
    QFETCH(int, key);
    QFETCH(int, page);
    TArbre arbre;
    arbre.show();
    QApplication::setActiveWindow(&arbre);
    QVERIFY(QTest::qWaitForWindowActive(&arbre));
    if (!section.isEmpty())
        QTest::mouseClick(control(arbre, section), Qt::LeftButton);
    QWidget *target = control(arbre, entry);
    // The entry must be reachable with Tab, not only by a mouse click.
    QVERIFY(target->focusPolicy() & Qt::TabFocus);
    // The focus shows: the entry looks different once it has it.
    target->clearFocus();
    const QImage unfocused = target->grab().toImage();
    target->setFocus(Qt::TabFocusReason);
    QVERIFY(target->hasFocus());
    QVERIFY(target->grab().toImage() != unfocused);
    QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(arbre.PageControl1->currentIndex(), page);
    // A letter does nothing.
    arbre.PageControl1->setCurrentIndex(TArbre::PrincipalePage);
    // Skipped when the reset leaves the target hidden, because a hidden widget cannot take focus.
    if (target->isVisible()) {
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key_A);
        QCOMPARE(arbre.PageControl1->currentIndex(), int(TArbre::PrincipalePage));
    }
}

// Control with a digit opens a section, and Control with 0 returns home.
void TstArbre::sectionShortcuts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("etape"); // empty: home state
    QTest::newRow("Ctrl+1") << int(Qt::Key_1) << int(TArbre::RechercheSelectivePage) << u"MOTEUR DE RECHERCHE"_s;
    QTest::newRow("Ctrl+2") << int(Qt::Key_2) << int(TArbre::AssistantsGraphiquesPage) << u"ASSISTANT GRAPHIQUE"_s;
    QTest::newRow("Ctrl+3") << int(Qt::Key_3) << int(TArbre::CataloguesPage) << u"CATALOGUES"_s;
    QTest::newRow("Ctrl+0") << int(Qt::Key_0) << int(TArbre::PrincipalePage) << QString();
}

void TstArbre::sectionShortcuts()
{
    QFETCH(int, key);
    QFETCH(int, page);
    QFETCH(QString, etape);
    TArbre arbre;
    arbre.show();
    QApplication::setActiveWindow(&arbre);
    QVERIFY(QTest::qWaitForWindowActive(&arbre));
    // From another section, with the focus deep in a page.
    arbre.Label7Click(arbre.Label7);
    arbre.TreeViewNiveau->setFocus();
    // Sent to whichever widget has the focus, as the keyboard would send it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(arbre.PageControl1->currentIndex(), page);
    if (etape.isEmpty()) {
        QVERIFY(sectionControlsHidden(arbre));
    } else {
        QVERIFY(sectionControlsVisible(arbre));
        QCOMPARE(arbre.LabelEtape->text(), etape);
    }
}

void TstArbre::everyControlIsNamed()
{
    // What a screen reader says: every control the keyboard or the mouse
    // acts on has a name.
    TArbre arbre;
    arbre.show();
    QStringList unnamed;
    const QList<QWidget *> widgets = arbre.findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // A control counts as acting when it can take focus or shows the pointing-hand cursor.
        const bool acts = widget->focusPolicy() != Qt::NoFocus || widget->cursor().shape() == Qt::PointingHandCursor;
        // Skips the children of scroll areas, such as viewports, along with scroll bars and
        // headers; these belong to their view rather than standing as controls.
        if (!acts || qobject_cast<QAbstractScrollArea *>(widget->parentWidget())
            || widget->inherits("QScrollBar") || widget->inherits("QHeaderView"))
            continue;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        if (!face || face->text(QAccessible::Name).trimmed().isEmpty())
            unnamed.append(u"%1 (%2)"_s.arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className())));
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_s)));
    // These three entries also carry a description besides their name.
    for (QWidget *entry : {static_cast<QWidget *>(arbre.ImageRch), static_cast<QWidget *>(arbre.Label7),
                           static_cast<QWidget *>(arbre.TreeViewFiches)})
        QVERIFY(!entry->accessibleDescription().isEmpty());
}

void TstArbre::nothingOverlapsAtTheSmallestSize()
{
    TArbre arbre;
    arbre.show();
    arbre.Label7Click(arbre.Label7);
    // The design size, unless the screen is smaller.
    const QSize smallest(1020, 632);
    // The window's minimum is the 1020×632 design size, bounded by the screen's available size.
    QCOMPARE(arbre.minimumSize(), smallest.boundedTo(arbre.screen()->availableSize()));
    // Forced to the design size, so the layout is checked there even on a smaller screen.
    arbre.setMinimumSize(smallest);
    arbre.resize(smallest);
    QTRY_COMPARE(arbre.size(), smallest);
    // Checks every pair once and returns the names of the first pair that overlaps. An empty
    // string means nothing overlaps.
    const auto apart = [](const QList<QWidget *> &controls) {
        for (int i = 0; i < controls.size(); ++i)
            for (int j = i + 1; j < controls.size(); ++j)
                if (controls[i]->geometry().intersects(controls[j]->geometry()))
                    return controls[i]->objectName() + u" / "_s + controls[j]->objectName();
        return QString();
    };
    // The header row is checked twice: once with the title Label1 (home) and once with LabelEtape
    // (in a section).
    QCOMPARE(apart({arbre.Image3, arbre.ImageRTR, arbre.Label1, arbre.ImageRch, arbre.ImageAsG, arbre.ImageCat}),
             QString());
    QCOMPARE(apart({arbre.Image3, arbre.ImageRTR, arbre.LabelEtape, arbre.ImageRch, arbre.ImageAsG,
                    arbre.ImageCat}),
             QString());
    QCOMPARE(apart({arbre.Image9, arbre.Image11, arbre.Image10}), QString());
    QCOMPARE(apart({arbre.Label2, arbre.Label3, arbre.Label7}), QString());
    // The section name lies clear of the rule along the header's bottom.
    QVERIFY(arbre.LabelEtape->geometry().bottom() < arbre.Panel3->height() - 4);
}

void TstArbre::productDocument_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("Image14") << u"Image14"_s;
    QTest::newRow("Label5") << u"Label5"_s;
}

// Image14 and Label5 must still open the product document when clicked, even though nothing shows
// them.
void TstArbre::productDocument()
{
    QFETCH(QString, control);
    QTemporaryDir dir; // no doc folder here
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QStringList seen;
    setDesktopLauncher(std::make_unique<RecordingLauncher>(&seen));
    ModalCatcher messages;
    TArbre arbre;
    arbre.show();
    // The local QString named control hides the helper function, so the helper is reached with ::.
    QWidget *target = ::control(arbre, control);
    QVERIFY(target->isHidden()); // nothing shows it; the binding stays
    // QTest delivers the click straight to the widget, even though it is hidden.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    // Waits for the catcher's timer to see the box reporting the failed open.
    QTRY_COMPARE(messages.boxes.size(), 1);
    QDir::setCurrent(saved);
    // The doc folder does not exist here, so the launcher reports failure and a message follows.
    QCOMPARE(seen, QStringList{documentFolderPath(u"Kelvane.pdf"_s)});
    QCOMPARE(messages.boxes.first().text, u"accès réseau non autorisé ou fichier inexistant\n"_s
                                              + QDir::toNativeSeparators(dir.filePath(u"doc/Kelvane.pdf"_s)));
    // The box offers only an OK button.
    QCOMPARE(messages.boxes.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// Creates the application object and runs every test slot. The moc include below supplies the
// meta-object for a Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(TstArbre)
#include "tst_arbre.moc"
