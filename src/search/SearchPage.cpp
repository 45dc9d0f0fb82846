// SPDX-License-Identifier: GPL-3.0-or-later
// The search page's controls, at their design places (page 1004 × 481).
#include "search/SearchPage.h"

#include "data/DataModule.h"
#include "grid/DBPersoGrid.h"
#include "search/LookupComboBox.h"
#include "widgets/CountBand.h"
#include "widgets/DBText.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvane {
namespace {

const QSize DesignPage(1004, 481);
const QColor MoneyGreen(192, 220, 192);

QFont font(const QStringList &families, int pixels, bool bold = false)
{
    QFont f;
    f.setFamilies(families);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QFont pageFont(int pixels = 11, bool bold = false)
{
    return font({u"MS Sans Serif"_s, u"Microsoft Sans Serif"_s, u"Liberation Sans"_s, u"DejaVu Sans"_s}, pixels,
                bold);
}

QFont tahoma(int pixels = 11)
{
    return font({u"Tahoma"_s, u"DejaVu Sans"_s, u"Liberation Sans"_s}, pixels);
}

template <typename W, typename... Args>
W *placed(QWidget *parent, const QString &name, QRect geometry, Args &&...args)
{
    auto *w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(name);
    w->setGeometry(geometry);
    return w;
}

QFrame *inputPanel(QWidget *parent, const QString &name, int height)
{
    // A frame, not a tab strip: the panels have no tabs.
    auto *panel = placed<QFrame>(parent, name, {3, 140, 505, height});
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    panel->hide();
    return panel;
}

QLabel *helpLabel(QWidget *parent, const QString &name, QRect geometry, const QStringList &lines, QFont f,
                  const QColor &color)
{
    auto *label = placed<QLabel>(parent, name, geometry, lines.join(u'\n'));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(f);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

void setGridColours(TPersoDBGrid *grid)
{
    grid->setRow1BackColor(MoneyGreen);
    grid->setActiveCellFontColor(Qt::white);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setFont(tahoma());
}

} // namespace

SearchPage::SearchPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"RechercheSelectivePage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName(u"PageControl2"_s);
    layout->addWidget(PageControl2);

    TabSheet5 = new QWidget;
    TabSheet5->setObjectName(u"TabSheet5"_s);
    TabSheet5->setFont(pageFont());
    PageControl2->addTab(TabSheet5, u"Moteur de recherche"_s);
    TabSheet6 = new QWidget;
    TabSheet6->setObjectName(u"TabSheet6"_s);
    TabSheet6->setFont(pageFont());
    PageControl2->addTab(TabSheet6, u"Résultat de recherche"_s);

    buildCriteriaPage();
    buildResultsPage();
}

SearchPage::~SearchPage() = default;

void SearchPage::buildCriteriaPage()
{
    QWidget *page = TabSheet5;

    PersoDBGrid1 = placed<TPersoDBGrid>(page, u"PersoDBGrid1"_s, {3, 3, 642, 131});
    PersoDBGrid1->setColumns({{u"LibelleChamps"_s, {}, 600}});
    PersoDBGrid1->setShowTitles(false);
    PersoDBGrid1->setShowIndicator(true);
    PersoDBGrid1->setTitleClicks(false);
    setGridColours(PersoDBGrid1);
    // One Tab stop: the arrow keys move through the fields, Tab goes on to
    // the field's input.
    PersoDBGrid1->setTabKeyNavigation(false);
    connect(PersoDBGrid1, &TPersoDBGrid::OnCellClick, this, &SearchPage::PersoDBGrid1CellClick);

    TabControl1 = inputPanel(page, u"TabControl1"_s, 50);
    Edit1 = placed<QLineEdit>(TabControl1, u"Edit1"_s, {8, 16, 489, 21});

    TabControl2 = inputPanel(page, u"TabControl2"_s, 51);
    DBLookupComboBoxNature = placed<LookupComboBox>(TabControl2, u"DBLookupComboBoxNature"_s, {11, 15, 480, 21});
    DBLookupComboBoxtypeDoc = placed<LookupComboBox>(TabControl2, u"DBLookupComboBoxtypeDoc"_s, {11, 15, 480, 21});
    DBLookupComboBoxTypeDocDetail =
        placed<LookupComboBox>(TabControl2, u"DBLookupComboBoxTypeDocDetail"_s, {11, 15, 480, 21});
    for (LookupComboBox *list : {DBLookupComboBoxNature, DBLookupComboBoxtypeDoc, DBLookupComboBoxTypeDocDetail})
        list->hide();

    TabControl3 = inputPanel(page, u"TabControl3"_s, 50);

    TabControl4 = inputPanel(page, u"TabControl4"_s, 50);
    LabelEntre = placed<QLabel>(TabControl4, u"LabelEntre"_s, {32, 16, 78, 21}, u"Entre l'année  :"_s);
    Edit3 = placed<QLineEdit>(TabControl4, u"Edit3"_s, {112, 16, 65, 21}, u"1990"_s);
    LabelEt = placed<QLabel>(TabControl4, u"LabelEt"_s, {195, 16, 67, 21}, u"Et l'année  :"_s);
    Edit4 = placed<QLineEdit>(TabControl4, u"Edit4"_s, {264, 16, 65, 21}, u"2017"_s);
    for (QLineEdit *year : {Edit3, Edit4}) {
        year->setMaxLength(4);
        year->installEventFilter(this);
    }

    Button1 = placed<QPushButton>(page, u"Button1"_s, {509, 138, 136, 29}, u"Ajouter"_s);
    connect(Button1, &QPushButton::clicked, this, &SearchPage::Button1Click);
    RadioButton3 = placed<QRadioButton>(page, u"RadioButton3"_s, {514, 170, 41, 17}, u"ET"_s);
    RadioButton3->setChecked(true);
    RadioButton4 = placed<QRadioButton>(page, u"RadioButton4"_s, {592, 170, 61, 17}, u"OU"_s);

    StringGrid1 = placed<QTableWidget>(page, u"StringGrid1"_s, {3, 188, 642, 154}, 1, 3);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setDefaultSectionSize(207);
    StringGrid1->verticalHeader()->setMinimumSectionSize(1);
    StringGrid1->verticalHeader()->setDefaultSectionSize(20);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are chosen with the arrow keys; Tab leaves the list.
    StringGrid1->setTabKeyNavigation(false);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    StringGrid1->setShowGrid(true);
    StringGrid1->setFrameShape(QFrame::Box);
    StringGrid1->setFrameShadow(QFrame::Plain);
    connect(StringGrid1, &QTableWidget::cellClicked, this, &SearchPage::StringGrid1Click);
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, &SearchPage::StringGrid1Click);

    Button7 = placed<QPushButton>(page, u"Button7"_s, {3, 348, 155, 31}, u"Supprimer critère"_s);
    Button7->setEnabled(false);
    connect(Button7, &QPushButton::clicked, this, &SearchPage::Button7Click);
    Button2 = placed<QPushButton>(page, u"Button2"_s, {164, 348, 169, 31}, u"nouvelle recherche"_s);
    connect(Button2, &QPushButton::clicked, this, &SearchPage::Button2Click);
    Button6 = placed<QPushButton>(page, u"Button6"_s, {339, 348, 306, 31}, u"Lancer la Recherche"_s);
    connect(Button6, &QPushButton::clicked, this, &SearchPage::Button6Click);

    LabelAideTitre = helpLabel(page, u"LabelAideTitre"_s, {666, 30, 338, 20},
                               {u"Mode opératoire du moteur de recherche :"_s}, pageFont(16, true), Qt::black);
    LabelAideEtapes = helpLabel(
        page, u"LabelAideEtapes"_s, {666, 63, 326, 160},
        {u"Ce moteur permet une recherche orientée. Pour ce faire on utilise un filtre de la manière suivante :"_s,
         u"1. Sélectionner le champ de critères concerné dans le tableau de choix *."_s,
         u"2. Ajouter autant de critères au filtre pour permettre une recherche plus précise. "_s,
         u"3. Lancer la recherche."_s},
        pageFont(16), Qt::blue);
    LabelAideTypes = helpLabel(
        page, u"LabelAideTypes"_s, {666, 247, 318, 144},
        {u"* Il existe quatre types de critères :"_s,
         u"  Un critère texte : saisir une chaine de caractères dans le champ réservé,"_s,
         u"  Un critère liste de choix : sélectionner sur la liste déroulante de votre choix,"_s,
         u"  Un critère date : sélectionner la plage d’année selon votre choix,"_s,
         u"  Le dernier critère : ajouter la rubrique sélectionnée directement "_s},
        pageFont(13), Qt::black);

    page->installEventFilter(this);

    // What a screen reader says of each control.
    const std::pair<QWidget *, const char16_t *> names[] = {
        {PersoDBGrid1, u"Champs de critère"},
        {Edit1, u"Texte recherché"},
        {DBLookupComboBoxNature, u"Nature du document"},
        {DBLookupComboBoxtypeDoc, u"Type du document"},
        {DBLookupComboBoxTypeDocDetail, u"Contenu du document"},
        {Edit3, u"Année de début"},
        {Edit4, u"Année de fin"},
        {RadioButton3, u"ET"},
        {RadioButton4, u"OU"},
        {StringGrid1, u"Critères de la recherche"},
    };
    for (const auto &[control, name] : names)
        control->setAccessibleName(QString::fromUtf16(name));
    PageControl2->setAccessibleName(u"Moteur de recherche"_s);
    PersoDBGrid1->setAccessibleDescription(u"Le champ choisi montre sa zone de saisie"_s);
    Button1->setAccessibleDescription(u"Ajoute le critère saisi à la liste des critères"_s);
    RadioButton3->setAccessibleDescription(u"Le critère ajouté s'ajoute aux autres"_s);
    RadioButton4->setAccessibleDescription(u"Le critère ajouté s'offre en alternative"_s);
    Button7->setAccessibleDescription(u"Retire le critère choisi de la liste"_s);
    Button2->setAccessibleDescription(u"Vide la liste des critères"_s);
    Button6->setAccessibleDescription(u"Affiche les documents qui répondent aux critères"_s);
}

void SearchPage::buildResultsPage()
{
    auto *layout = new QVBoxLayout(TabSheet6);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *band = new CountBand({u"Panel5"_s, u"Label17"_s, u"DBText1"_s, {297, 3, 120, 15}, {423, 2, 65, 17},
                                DesignPage.width()});
    layout->addWidget(band);
    Panel5 = band;
    Label17 = band->label();
    DBText1 = band->count();

    PersoDBGrid2 = new TPersoDBGrid;
    PersoDBGrid2->setObjectName(u"PersoDBGrid2"_s);
    layout->addWidget(PersoDBGrid2, 1);
    setGridColours(PersoDBGrid2);
    PersoDBGrid2->setActiveTitleFontColor(Qt::red);
    PersoDBGrid2->setShowTitles(true);
    PersoDBGrid2->setShowIndicator(true);
    PersoDBGrid2->setTitleClicks(true);
    const QColor window = QApplication::palette().color(QPalette::Base);
    auto column = [&window](const QString &field, const QString &title, int width,
                            Qt::Alignment alignment = {}) {
        return TPersoDBGrid::Column{field, title, width, alignment, window, std::nullopt, std::nullopt};
    };
    TPersoDBGrid::Column reference = column(u"Réfdoc"_s, u"Réf. doc"_s, 70);
    reference.titleBackColor = QColor(0, 0, 128);
    reference.titleFontColor = QColor(Qt::red);
    reference.titleFont = tahoma();
    PersoDBGrid2->setColumns({
        reference,
        column(u"IntituléDoc"_s, u"Intitulé Doc"_s, 480),
        column(u"AnnéeEdition"_s, u"Année Edition"_s, 64, Qt::AlignLeft | Qt::AlignVCenter),
        column(u"NatureDoc"_s, u"Nature Doc"_s, 200),
        column(u"TypeDoc"_s, u"Type Doc"_s, 200),
        column(u"TypeDocDétail"_s, u"Contenu Doc"_s, 200),
        column(u"LienDoc"_s, u"Lecture Doc"_s, 200),
    });
    connect(PersoDBGrid2, &TPersoDBGrid::OnCellClick, this, &SearchPage::PersoDBGrid2CellClick);
    PersoDBGrid2->setAccessibleName(u"Résultat de recherche"_s);
    PersoDBGrid2->setAccessibleDescription(u"Entrée ou clic : ouvre le document de la ligne"_s);
}

void SearchPage::setDataModule(TdmR *module)
{
    m_module = module;
    PersoDBGrid1->setDataSource(module->DsTnomChamps);
    DBLookupComboBoxNature->setListSource(module->DsTNatureDoc, u"NatureDoc"_s, u"codeNatureDoc"_s);
    DBLookupComboBoxtypeDoc->setListSource(module->DsTTypeDoc, u"TypeDoc"_s, u"codeTypeDoc"_s);
    DBLookupComboBoxTypeDocDetail->setListSource(module->DsTTypeDocDetail, u"TypeDocDétail"_s,
                                                 u"codeTypeDocDétail"_s);
    DBText1->setDataSource(module->DsSQueryCount);
    PersoDBGrid2->setDataSource(module->DsSQuery);
    module->setSelectionChoix([page = QPointer<SearchPage>(this)] {
        if (page)
            page->selectionChoix();
    });
    // The field list's first row became current before we were listening.
    if (module->Snomchamps->isOpen() && !module->Snomchamps->isEmpty())
        selectionChoix();
}

} // namespace kelvane
