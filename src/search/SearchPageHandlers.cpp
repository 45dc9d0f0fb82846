// SPDX-License-Identifier: GPL-3.0-or-later
// What the search page does: the criteria editor's commands, the search
// and opening a document from the results.
#include "search/SearchPage.h"

#include "data/DatabaseError.h"
#include "data/DataModule.h"
#include "grid/DBPersoGrid.h"
#include "search/FieldCatalogue.h"
#include "search/LookupComboBox.h"
#include "search/SearchQueryBuilder.h"
#include "search/SearchRun.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace kelvane {
namespace {

const int MaxCriteria = 9;

bool yearKey(QChar key)
{
    return (key >= u'0' && key <= u'9') || key.unicode() == 8 || key.unicode() == 127;
}

} // namespace

void SearchPage::message(QMessageBox::Icon icon, const QString &text)
{
    if (m_messages) {
        m_messages(icon, text);
        return;
    }
    const QString title = QGuiApplication::applicationDisplayName();
    if (icon == QMessageBox::Critical)
        QMessageBox::critical(window(), title, text);
    else
        QMessageBox::information(window(), title, text);
}

void SearchPage::setCell(int row, int column, const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    StringGrid1->setItem(row, column, item);
}

QString SearchPage::cell(int row, int column) const
{
    const QTableWidgetItem *item = StringGrid1->item(row, column);
    return item ? item->text() : QString();
}

void SearchPage::resetCriteriaList()
{
    StringGrid1->setRowCount(1);
    setCell(0, 0, u"Liaison"_s);
    setCell(0, 1, u"Champs de critère"_s);
    setCell(0, 2, u"Condition de critère"_s);
    incr = 0;
    jsel = 0;
}

void SearchPage::showPanel(QFrame *panel)
{
    for (QFrame *p : {TabControl1, TabControl2, TabControl3, TabControl4})
        p->setVisible(p == panel);
}

LookupComboBox *SearchPage::shownLookup() const
{
    for (LookupComboBox *list : {DBLookupComboBoxNature, DBLookupComboBoxtypeDoc, DBLookupComboBoxTypeDocDetail}) {
        if (!list->isHidden())
            return list;
    }
    return nullptr;
}

void SearchPage::selectionChoix()
{
    if (!m_module || !m_module->Snomchamps->isOpen())
        return;
    const Dataset &fields = *m_module->Snomchamps;
    const QString typechamp = fields.asString(u"typechamp"_s);
    const QString nomchamp = fields.asString(u"nomchamp"_s);
    if (typechamp == u"txt"_s) {
        Edit1->clear();
        showPanel(TabControl1);
    } else if (typechamp == u"typ"_s) {
        showPanel(TabControl2);
    } else if (typechamp == u"bit"_s) {
        showPanel(TabControl3);
    } else if (typechamp == u"dat"_s) {
        showPanel(TabControl4);
    }
    LookupComboBox *list = nullptr;
    if (nomchamp == u"NatureDoc"_s)
        list = DBLookupComboBoxNature;
    else if (nomchamp == u"TypeDoc"_s)
        list = DBLookupComboBoxtypeDoc;
    else if (nomchamp == u"TypeDocDétail"_s)
        list = DBLookupComboBoxTypeDocDetail;
    if (list) {
        for (LookupComboBox *l : {DBLookupComboBoxNature, DBLookupComboBoxtypeDoc, DBLookupComboBoxTypeDocDetail})
            l->setVisible(l == list);
    }
}

void SearchPage::PersoDBGrid1CellClick(int)
{
    selectionChoix();
}

void SearchPage::addCriterion(const QString &condition)
{
    ++incr;
    StringGrid1->setRowCount(incr + 1);
    showPanel(nullptr);
    if (incr != 1)
        setCell(incr, 0, RadioButton3->isChecked() ? u"ET"_s : u"OU"_s);
    setCell(incr, 1, m_module ? m_module->Snomchamps->asString(u"nomchamp"_s) : QString());
    setCell(incr, 2, condition);
}

void SearchPage::Button1Click()
{
    LookupComboBox *list = shownLookup();
    const QString lookupText = list ? list->currentText() : QString();
    if (incr > MaxCriteria - 1) {
        message(QMessageBox::Information, u"le nombre de critère est saturé"_s);
        return;
    }
    const bool text = !TabControl1->isHidden();
    const bool choice = !TabControl2->isHidden();
    const bool flag = !TabControl3->isHidden();
    const bool years = !TabControl4->isHidden();
    // These only inform: the input is then incomplete and nothing is added.
    if (!text && !choice && !flag && !years)
        message(QMessageBox::Information, u"Veuillez sélectionner un élément du tableau de choix"_s);
    if (text && Edit1->text().isEmpty())
        message(QMessageBox::Information, u"Veuillez saisir la chaine de caractères de votre choix"_s);
    if (choice && lookupText.isEmpty())
        message(QMessageBox::Information, u"Veuillez sélectionner le type de votre choix"_s);

    if (text && !Edit1->text().isEmpty())
        addCriterion(Edit1->text());
    else if (choice && !lookupText.isEmpty())
        addCriterion(list->keyValue());
    else if (flag)
        addCriterion(u"Vrai"_s);
    else if (years && !Edit3->text().isEmpty() && !Edit4->text().isEmpty())
        addCriterion(search::yearRangeText(Edit3->text(), Edit4->text()));
}

void SearchPage::Button7Click()
{
    const int row = StringGrid1->currentRow();
    if (incr < 1 || row < 1 || row > incr)
        return;
    for (int r = row; r < incr; ++r) {
        for (int c = 0; c < 3; ++c)
            setCell(r, c, cell(r + 1, c));
    }
    StringGrid1->setRowCount(incr);
    --incr;
}

void SearchPage::Button2Click()
{
    Edit1->clear();
    showPanel(nullptr);
    resetCriteriaList();
}

void SearchPage::StringGrid1Click()
{
    Button7->setEnabled(true);
}

void SearchPage::Edit3KeyPress(QChar &key)
{
    if (!yearKey(key))
        key = QChar();
}

void SearchPage::Edit4KeyPress(QChar &key)
{
    if (!yearKey(key))
        key = QChar();
}

bool SearchPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TabSheet5 && event->type() == QEvent::Resize)
        fitHelp();
    if ((watched == Edit3 || watched == Edit4) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shortcuts (copy, select all...) are not typed characters.
        const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
        if (key->text().size() == 1 && !shortcut) {
            QChar typed = key->text().front();
            if (watched == Edit3)
                Edit3KeyPress(typed);
            else
                Edit4KeyPress(typed);
            if (typed.isNull())
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchPage::fitHelp()
{
    // The help column beside the fixed controls narrows on a small screen,
    // its lines wrapping into more height, rather than running off the page.
    const struct {
        QLabel *label;
        QRect design;
    } help[] = {
        {LabelAideTitre, {666, 30, 338, 20}},
        {LabelAideEtapes, {666, 63, 326, 160}},
        {LabelAideTypes, {666, 247, 318, 144}},
    };
    int below = 0;
    for (const auto &[label, design] : help) {
        const int width = qMax(1, qMin(design.width(), TabSheet5->width() - design.x()));
        const int top = qMax(design.y(), below);
        const int height = qMin(qMax(design.height(), label->heightForWidth(width)), TabSheet5->height() - top);
        label->setGeometry(design.x(), top, width, qMax(1, height));
        below = top + height + 4;
    }
}

QList<search::Criterion> SearchPage::criteria() const
{
    QList<search::Criterion> list;
    if (!m_module)
        return list;
    const search::FieldCatalogue catalogue(*m_module->Snomchamps);
    for (int row = 1; row <= incr; ++row) {
        const QString field = cell(row, 1);
        list.append({cell(row, 0), field, cell(row, 2), catalogue.typechamp(field)});
    }
    return list;
}

void SearchPage::Button6Click()
{
    if (!m_module)
        return;
    try {
        search::resetResults(*m_module->SQuery);
        PageControl2->setCurrentIndex(ResultsPage);
        if (incr >= 1) {
            // Reading the list walks its selection down to the last criterion.
            const int column = qMax(0, StringGrid1->currentColumn());
            StringGrid1->setCurrentCell(0, column);
            for (jsel = 1; jsel <= incr; ++jsel)
                StringGrid1->setCurrentCell(jsel, column);
            jsel = incr;
        }
        const search::SearchQueryBuilder builder(m_module->ConnexionBD().columnsOf(u"RTableprincip"_s));
        search::openResults(*m_module->SQuery, *m_module->SQueryCount, builder.build(criteria()));
        // The results take the focus from the hidden criteria page, so that
        // the arrow keys and Return go on in the list.
        if (PersoDBGrid2->isVisible())
            PersoDBGrid2->setFocus(Qt::OtherFocusReason);
    } catch (const DatabaseError &error) {
        // Stop here with an empty list, and no count that would contradict it.
        m_module->SQuery->close();
        m_module->SQueryCount->close();
        message(QMessageBox::Critical, error.text());
    }
}

void SearchPage::PersoDBGrid2CellClick(int)
{
    if (!m_module)
        return;
    const Dataset &results = *m_module->SQuery;
    if (!results.isOpen() || results.isEmpty())
        return;
    const QString link = results.asString(u"LienDoc"_s);
    if (link.isEmpty() || !m_openDocument)
        return;
    m_openDocument(link);
}

} // namespace kelvane
