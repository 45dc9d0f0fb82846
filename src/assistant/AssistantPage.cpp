// SPDX-License-Identifier: GPL-3.0-or-later
// The assistant's controls at their design places: picture pages of
// 1169 x 474, a thumbnail strip of the same width and 85 high.
#include "assistant/AssistantPage.h"

#include "assistant/HotSpots.h"
#include "data/DataModule.h"
#include "grid/DBPersoGrid.h"
#include "widgets/ClickLabel.h"
#include "widgets/CountBand.h"
#include "widgets/DBText.h"
#include "widgets/FloatingLayout.h"
#include "widgets/PictureBox.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvane {
namespace {

using assistant::DesignPage;
using Handler = void (AssistantPage::*)();

const int ThumbnailBand = 85;
const int TabRowBand = 26;
// The largest thumbnail: the design's width, the strip's height.
const QSize ThumbnailBox(121, ThumbnailBand - 2);
const int ThumbnailSpacing = 4;
const QPoint Label14Place(207, 406);
const QColor MoneyGreen(192, 220, 192);
const QColor Navy(0, 0, 128);

QFont gridFont()
{
    QFont font;
    font.setFamilies({u"Tahoma"_s, u"DejaVu Sans"_s, u"Liberation Sans"_s});
    font.setPixelSize(11);
    return font;
}

QString art(const QString &name)
{
    return u":/art/"_s + name;
}

struct HotSpotHandler {
    QStringView name;
    Handler click;
};

const HotSpotHandler HotSpotHandlers[] = {
    {u"Puce1", &AssistantPage::Puce1Click},   {u"Puce2", &AssistantPage::Puce2Click},
    {u"Puce3", &AssistantPage::Puce3Click},   {u"Puce4", &AssistantPage::Puce4Click},
    {u"Puce21", &AssistantPage::Puce21Click}, {u"Puce22", &AssistantPage::Puce22Click},
    {u"Puce23", &AssistantPage::Puce23Click}, {u"Puce30", &AssistantPage::Puce30Click},
    {u"Puce31", &AssistantPage::Puce31Click}, {u"Puce36", &AssistantPage::Puce36Click},
    {u"Puce37", &AssistantPage::Puce37Click}, {u"Puce38", &AssistantPage::Puce38Click},
    {u"Puce39", &AssistantPage::Puce39Click}, {u"Puce41", &AssistantPage::Puce41Click},
    {u"Puce51", &AssistantPage::Puce51Click}, {u"Puce52", &AssistantPage::Puce52Click},
    {u"Puce53", &AssistantPage::Puce53Click}, {u"Puce54", &AssistantPage::Puce54Click},
    {u"Puce55", &AssistantPage::Puce55Click}, {u"Puce61", &AssistantPage::Puce61Click},
    {u"Puce62", &AssistantPage::Puce62Click}, {u"Puce63", &AssistantPage::Puce63Click},
    {u"Puce64", &AssistantPage::Puce64Click}, {u"Puce65", &AssistantPage::Puce65Click},
    {u"Puce66", &AssistantPage::Puce66Click}, {u"Puce67", &AssistantPage::Puce67Click},
    {u"Puce68", &AssistantPage::Puce68Click},
};

Handler hotSpotHandler(const QString &name)
{
    for (const HotSpotHandler &h : HotSpotHandlers) {
        if (h.name == name)
            return h.click;
    }
    return nullptr;
}

struct Thumbnail {
    PictureBox *AssistantPage::*member;
    QStringView name;
    QPoint topLeft;
    QStringView hint;
    QStringView picture;
    bool centred;
    Handler click;
};

const Thumbnail Thumbnails[] = {
    {&AssistantPage::Image7, u"Image7", {-1, -9}, u"Vue Générale", u"assistant-general.svg", false,
     &AssistantPage::Image7Click},
    {&AssistantPage::Image12, u"Image12", {175, -6}, u"Réalisation", u"assistant-realisation.svg", true,
     &AssistantPage::Image12Click},
    {&AssistantPage::Image13, u"Image13", {355, -3}, u"Etanchéité", u"assistant-etancheite.svg", true,
     &AssistantPage::Image13Click},
    {&AssistantPage::Image8, u"Image8", {515, 0}, u"Corps d'état secondaire (CES)", u"assistant-ces.svg", true,
     &AssistantPage::Image8Click},
    {&AssistantPage::Image17, u"Image17", {655, -11}, u"Corps d'Etat Technique (CET)", u"assistant-cet.svg", true,
     &AssistantPage::Image17Click},
    {&AssistantPage::Image6, u"Image6", {782, -2}, u"Matériaux", u"assistant-materiaux.svg", true,
     &AssistantPage::Image6Click},
};

} // namespace

AssistantPage::AssistantPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"AssistantsGraphiquesPage"_s);

    PageControlAssGrp = new QStackedWidget(this);
    PageControlAssGrp->setObjectName(u"PageControlAssGrp"_s);
    // The pages start below the row where a page control's tabs would be;
    // Panel4 covers that row.
    PageControlAssGrp->setContentsMargins(0, TabRowBand, 0, 0);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(u"Panel2"_s);
    Panel4 = new QFrame(this);
    Panel4->setObjectName(u"Panel4"_s);
    Panel4->setAutoFillBackground(true);

    buildPictures();
    buildResults();
    buildThumbnails();
    Panel4->raise();
}

AssistantPage::~AssistantPage() = default;

PictureBox *AssistantPage::picturePage(int index, const QString &name, const QString &picture)
{
    auto *page = new QWidget;
    page->setObjectName(u"AssistantPage%1"_s.arg(index));
    PageControlAssGrp->insertWidget(index, page);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *box = new PictureBox(art(picture), PictureBox::Fit::Proportional, page);
    box->setObjectName(name);
    layout->addWidget(box);
    return box;
}

void AssistantPage::buildPictures()
{
    Image5 = picturePage(assistant::GeneralPage, u"Image5"_s, u"assistant-general.svg"_s);
    Image19 = picturePage(assistant::RealisationPage, u"Image19"_s, u"assistant-realisation.svg"_s);
    Image20 = picturePage(assistant::EtancheitePage, u"Image20"_s, u"assistant-etancheite.svg"_s);
    Image18 = picturePage(assistant::CesPage, u"Image18"_s, u"assistant-ces.svg"_s);
    Image21 = picturePage(assistant::CetPage, u"Image21"_s, u"assistant-cet.svg"_s);
    PageControlAssGrp->insertWidget(assistant::ResultsPage, new QWidget); // filled by buildResults
    Image15 = picturePage(assistant::MateriauxPage, u"Image15"_s, u"assistant-materiaux.svg"_s);

    // Image5 ignores clicks: nothing is connected to it.
    QHash<int, FloatingLayout *> layouts;
    const QString bullet = art(u"bullet.svg"_s);
    for (const assistant::HotSpot &spot : assistant::hotSpots()) {
        QWidget *page = PageControlAssGrp->widget(spot.page);
        FloatingLayout *&floating = layouts[spot.page];
        if (!floating)
            floating = new FloatingLayout(page, DesignPage);
        auto *box = new PictureBox(bullet, PictureBox::Fit::Proportional, page);
        box->setObjectName(spot.name);
        box->setToolTip(spot.hint);
        box->setAccessibleName(spot.hint);
        box->setAccessibleDescription(u"Liste les documents de la rubrique"_s);
        box->setCursor(Qt::PointingHandCursor);
        floating->addFloating(box, QRect(spot.topLeft, assistant::HotSpotSize));
        if (const Handler click = hotSpotHandler(spot.name))
            connect(box, &PictureBox::clicked, this, click);
        m_hotSpots.insert(spot.name, box);
    }

    // A blank label that keeps its place from the page's top-left corner.
    QWidget *general = PageControlAssGrp->widget(assistant::GeneralPage);
    Label14 = new ClickLabel(QString(21, u' '), general);
    Label14->setObjectName(u"Label14"_s);
    Label14->setGeometry(QRect(Label14Place, QSize(63, 13)));
    connect(Label14, &ClickLabel::clicked, this, &AssistantPage::Label14Click);
}

void AssistantPage::buildResults()
{
    QWidget *page = PageControlAssGrp->widget(assistant::ResultsPage);
    page->setObjectName(u"AssistantPage5"_s);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *band = new CountBand({u"Panel6"_s, u"Label18"_s, u"DBText2"_s, QRect(369, 4, 128, 15),
                                QRect(502, 2, 65, 17), DesignPage.width()});
    layout->addWidget(band);
    Panel6 = band;
    Label18 = band->label();
    DBText2 = band->count();

    PersoDBGrid4 = new TPersoDBGrid;
    PersoDBGrid4->setObjectName(u"PersoDBGrid4"_s);
    layout->addWidget(PersoDBGrid4, 1);
    PersoDBGrid4->setFont(gridFont());
    PersoDBGrid4->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PersoDBGrid4->setRow1BackColor(MoneyGreen);
    PersoDBGrid4->setActiveCellFontColor(Qt::white);
    PersoDBGrid4->setActiveTitleFontColor(Qt::red);
    PersoDBGrid4->setShowTitles(true);
    PersoDBGrid4->setShowIndicator(true);
    PersoDBGrid4->setTitleClicks(true);

    const QColor window = QApplication::palette().color(QPalette::Base);
    auto column = [&window](const QString &field, const QString &title, int width,
                            Qt::Alignment alignment = {}) {
        return TPersoDBGrid::Column{field, title, width, alignment, window, std::nullopt, std::nullopt};
    };
    TPersoDBGrid::Column reference = column(u"Réfdoc"_s, u"Réf. doc"_s, 65, Qt::AlignCenter);
    reference.titleBackColor = Navy;
    reference.titleFontColor = QColor(Qt::red);
    reference.titleFont = gridFont();
    PersoDBGrid4->setColumns({
        reference,
        column(u"IntituléDoc"_s, u"Intitulé Doc"_s, 420),
        column(u"AnnéeEdition"_s, u"Année Edition"_s, TPersoDBGrid::Column{}.width, Qt::AlignCenter),
        column(u"NatureDoc"_s, u"Nature Doc"_s, 150),
        column(u"TypeDoc"_s, u"Type Doc"_s, 150),
        column(u"TypeDocDétail"_s, u"Contenu Doc"_s, 150),
        column(u"LienDoc"_s, u"Lecture Doc"_s, 150),
    });
    connect(PersoDBGrid4, &TPersoDBGrid::OnCellClick, this, &AssistantPage::PersoDBGrid4CellClick);
    PersoDBGrid4->setAccessibleName(u"Documents de la rubrique"_s);
    PersoDBGrid4->setAccessibleDescription(u"Entrée ou clic : ouvre le document de la ligne"_s);
}

void AssistantPage::buildThumbnails()
{
    for (const Thumbnail &t : Thumbnails) {
        auto *box = new PictureBox(art(t.picture.toString()), PictureBox::Fit::Proportional, Panel2);
        box->setObjectName(t.name.toString());
        box->setToolTip(t.hint.toString());
        box->setAccessibleName(t.hint.toString());
        box->setAccessibleDescription(u"Affiche cette illustration"_s);
        box->setCursor(Qt::PointingHandCursor);
        if (!t.centred) {
            // Drawn from the box's top rather than centred in it: the picture
            // gets exactly its fitted size at the top.
            const QSize fitted = box->pictureSize().scaled(ThumbnailBox, Qt::KeepAspectRatio);
            box->setContentsMargins(0, 0, ThumbnailBox.width() - fitted.width(),
                                    ThumbnailBox.height() - fitted.height());
        }
        connect(box, &PictureBox::clicked, this, t.click);
        this->*t.member = box;
    }
}

void AssistantPage::setDataModule(TdmR *module)
{
    m_module = module;
    PersoDBGrid4->setDataSource(module ? module->DsGQuery : nullptr);
    DBText2->setDataSource(module ? module->DsGQueryCount : nullptr);
}

void AssistantPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The picture area always reaches down to the thumbnail strip; the band
    // keeps covering the tab row.
    Panel2->setGeometry(0, height() - ThumbnailBand, width(), ThumbnailBand);
    PageControlAssGrp->setGeometry(0, 0, width(), Panel2->y());
    Panel4->setGeometry(0, 0, width(), TabRowBand);
    // The blank link keeps its place unless the page is too low for it.
    const int pageHeight = Panel2->y() - TabRowBand;
    Label14->move(Label14Place.x(), qMax(0, qMin(Label14Place.y(), pageHeight - Label14->height())));
    placeThumbnails();
}

void AssistantPage::placeThumbnails()
{
    // Each thumbnail keeps its centre at the design's fraction of the width,
    // within the strip's height and narrower than the gap to its neighbours,
    // so that none is cut by the strip or by another on a small screen.
    const double scale = double(Panel2->width()) / DesignPage.width();
    QList<double> centres;
    for (const Thumbnail &t : Thumbnails)
        centres.append((t.topLeft.x() + ThumbnailBox.width() / 2.0) * scale);
    double gap = ThumbnailBox.width() + ThumbnailSpacing;
    for (qsizetype i = 1; i < centres.size(); ++i)
        gap = qMin(gap, centres[i] - centres[i - 1]);
    const int width = qMax(1, qMin(ThumbnailBox.width(), int(gap) - ThumbnailSpacing));
    const int height = qMin(ThumbnailBox.height(), Panel2->height() - 2);
    for (qsizetype i = 0; i < centres.size(); ++i) {
        const int left = qBound(0, int(centres[i] - width / 2.0), qMax(0, Panel2->width() - width));
        (this->*Thumbnails[i].member)->setGeometry(left, 1, width, height);
    }
}

} // namespace kelvane
