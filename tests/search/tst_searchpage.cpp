// SPDX-License-Identifier: GPL-3.0-or-later
// The search page on a real database: the criteria editor's commands and
// messages, running a search, and opening a document from the results.
#include "../app/RecordingLauncher.h"
#include "data/DataModule.h"
#include "data/DocumentOpener.h"
#include "FixtureDatabase.h"
#include "grid/DBPersoGrid.h"
#include "search/LookupComboBox.h"
#include "search/SearchPage.h"
#include "SearchFixture.h"
#include "widgets/DBText.h"
#include "widgets/ShowDocument.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace kelvane;

class TestSearchPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void startState();
    void boundBeforeOpening();
    void layout_data();
    void layout();
    void panelForField_data();
    void panelForField();
    void addEachKind_data();
    void addEachKind();
    void refusals_data();
    void refusals();
    void nineCriteria();
    void linkWords();
    void removeFirst();
    void removeWithHeadingSelected();
    void newSearch();
    void yearKeys_data();
    void yearKeys();
    void search();
    void searchRefused();
    void openFromResults_data();
    void openFromResults();
    void clickOpensOnce();
    void keyOpensTheCurrentRow_data();
    void keyOpensTheCurrentRow();
    void tabLeavesEachList_data();
    void tabLeavesEachList();
    void wholeSearchFromTheKeyboard();

private:
    void selectField(const QString &nomchamp);
    void add(const QString &nomchamp);
    QString cell(int row, int column) const;
    int shownPanel() const;

    std::unique_ptr<testing::FixtureDatabase> m_db;
    std::unique_ptr<TdmR> m_module;
    std::unique_ptr<SearchPage> m_page;
    QStringList m_messages;
    QList<QMessageBox::Icon> m_icons;
    QStringList m_opened;
};

void TestSearchPage::initTestCase()
{
    m_db = std::make_unique<testing::FixtureDatabase>(searchfixture::referentiel());
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_module = std::make_unique<TdmR>();
    m_module->create();
}

void TestSearchPage::cleanupTestCase()
{
    m_module.reset();
    m_db.reset();
}

void TestSearchPage::init()
{
    m_module->Snomchamps->first();
    m_page = std::make_unique<SearchPage>();
    m_page->resize(1004, 510);
    m_page->setMessageHandler([this](QMessageBox::Icon icon, const QString &text) {
        m_icons << icon;
        m_messages << text;
    });
    m_page->setDocumentOpener([this](const QString &link) { m_opened << link; });
    m_page->setDataModule(m_module.get());
    m_page->resetCriteriaList();
    m_messages.clear();
    m_icons.clear();
    m_opened.clear();
}

void TestSearchPage::cleanup()
{
    m_page.reset();
}

void TestSearchPage::selectField(const QString &nomchamp)
{
    Dataset &fields = *m_module->Snomchamps;
    const int name = fields.requireField(u"nomchamp"_s);
    for (int r = 0; r < fields.recordCount(); ++r) {
        if (fields.plainStringAt(r, name) == nomchamp) {
            fields.setPosition(r);
            m_page->PersoDBGrid1CellClick(0);
            return;
        }
    }
    QFAIL(qPrintable(u"no field "_s + nomchamp));
}

void TestSearchPage::add(const QString &nomchamp)
{
    selectField(nomchamp);
    m_page->Button1Click();
}

QString TestSearchPage::cell(int row, int column) const
{
    const QTableWidgetItem *item = m_page->StringGrid1->item(row, column);
    return item ? item->text() : QString();
}

int TestSearchPage::shownPanel() const
{
    const QList<QFrame *> panels = {m_page->TabControl1, m_page->TabControl2, m_page->TabControl3,
                                    m_page->TabControl4};
    int shown = 0;
    for (int i = 0; i < panels.size(); ++i) {
        if (!panels[i]->isHidden()) {
            if (shown)
                return -1; // more than one
            shown = i + 1;
        }
    }
    return shown;
}

void TestSearchPage::startState()
{
    SearchPage page;
    QCOMPARE(page.RadioButton3->isChecked(), true);
    QCOMPARE(page.Edit3->text(), u"1990"_s);
    QCOMPARE(page.Edit4->text(), u"2017"_s);
    QVERIFY(!page.Button7->isEnabled());
    QCOMPARE(page.StringGrid1->rowCount(), 1);
    QCOMPARE(cell(0, 0), u"Liaison"_s); // m_page had its heading written
    QCOMPARE(m_page->StringGrid1->rowCount(), 1);
    QCOMPARE(m_page->incr, 0);
    // The first listed field (the title, a text) already has its panel.
    QCOMPARE(shownPanel(), 1);
    QCOMPARE(m_page->PageControl2->tabText(0), u"Moteur de recherche"_s);
    QCOMPARE(m_page->PageControl2->tabText(1), u"Résultat de recherche"_s);
    QCOMPARE(m_page->DBLookupComboBoxNature->currentText(), QString());
    QCOMPARE(m_page->DBLookupComboBoxNature->count(), 4);
}

void TestSearchPage::boundBeforeOpening()
{
    // At start-up the window exists before the data module opens its
    // datasets: opening the field list shows the first field's panel.
    TdmR module;
    SearchPage page;
    page.setDataModule(&module);
    QCOMPARE(page.TabControl1->isHidden(), true);
    module.create();
    QCOMPARE(page.TabControl1->isHidden(), false);
    QCOMPARE(page.DBLookupComboBoxTypeDocDetail->count(), 2);
    QCOMPARE(page.DBText1->text(), u"7"_s);
}

void TestSearchPage::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("field list") << u"PersoDBGrid1"_s << QRect(3, 3, 642, 131);
    QTest::newRow("list panel") << u"TabControl2"_s << QRect(3, 140, 505, 51);
    QTest::newRow("Edit4") << u"Edit4"_s << QRect(264, 16, 65, 21);
    QTest::newRow("add") << u"Button1"_s << QRect(509, 138, 136, 29);
    QTest::newRow("criteria list") << u"StringGrid1"_s << QRect(3, 188, 642, 154);
    QTest::newRow("search") << u"Button6"_s << QRect(339, 348, 306, 31);
}

void TestSearchPage::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    const auto *widget = m_page->findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), geometry);
}

void TestSearchPage::panelForField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("list");
    QTest::newRow("text") << u"Réfdoc"_s << 1 << QString();
    QTest::newRow("nature") << u"NatureDoc"_s << 2 << u"DBLookupComboBoxNature"_s;
    QTest::newRow("type") << u"TypeDoc"_s << 2 << u"DBLookupComboBoxtypeDoc"_s;
    QTest::newRow("detail") << u"TypeDocDétail"_s << 2 << u"DBLookupComboBoxTypeDocDetail"_s;
    QTest::newRow("flag") << u"Livraison"_s << 3 << QString();
    QTest::newRow("years") << u"AnnéeEdition"_s << 4 << QString();
}

void TestSearchPage::panelForField()
{
    QFETCH(QString, field);
    QFETCH(int, panel);
    QFETCH(QString, list);
    m_page->Edit1->setText(u"reste"_s);
    selectField(field);
    QCOMPARE(shownPanel(), panel);
    if (panel == 1)
        QCOMPARE(m_page->Edit1->text(), QString());
    if (!list.isEmpty()) {
        for (auto *combo : m_page->TabControl2->findChildren<LookupComboBox *>())
            QCOMPARE(!combo->isHidden(), combo->objectName() == list);
    }
}

void TestSearchPage::addEachKind_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("condition");
    QTest::newRow("text") << u"Réfdoc"_s << u"l'art"_s << u"l'art"_s;
    QTest::newRow("list shows the code") << u"NatureDoc"_s << u"Normalisation"_s << u"10"_s;
    QTest::newRow("flag") << u"Livraison"_s << QString() << u"Vrai"_s;
    QTest::newRow("years") << u"AnnéeEdition"_s << QString() << u"Entre: 1990 et 2017"_s;
}

void TestSearchPage::addEachKind()
{
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(QString, condition);
    selectField(field);
    if (field == u"Réfdoc"_s)
        m_page->Edit1->setText(input);
    if (field == u"NatureDoc"_s) {
        auto *list = m_page->DBLookupComboBoxNature;
        list->setCurrentIndex(list->findText(input));
        Q_EMIT list->activated(list->currentIndex());
    }
    m_page->Button1Click();
    QCOMPARE(m_messages, QStringList());
    QCOMPARE(m_page->incr, 1);
    QCOMPARE(m_page->StringGrid1->rowCount(), 2);
    QCOMPARE(cell(1, 0), QString());
    QCOMPARE(cell(1, 1), field);
    QCOMPARE(cell(1, 2), condition);
    QCOMPARE(shownPanel(), 0);
}

void TestSearchPage::refusals_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("twice");
    QTest::addColumn<QString>("message");
    QTest::newRow("no panel after an add") << u"Livraison"_s << true
                                           << u"Veuillez sélectionner un élément du tableau de choix"_s;
    QTest::newRow("empty text") << u"Réfdoc"_s << false << u"Veuillez saisir la chaine de caractères de votre choix"_s;
    QTest::newRow("no list entry") << u"TypeDoc"_s << false << u"Veuillez sélectionner le type de votre choix"_s;
    QTest::newRow("empty year box") << u"AnnéeEdition"_s << false << QString();
}

void TestSearchPage::refusals()
{
    QFETCH(QString, field);
    QFETCH(bool, twice);
    QFETCH(QString, message);
    selectField(field);
    m_page->Edit4->clear();
    if (twice)
        m_page->Button1Click();
    const int before = m_page->incr;
    m_page->Button1Click();
    QCOMPARE(m_page->incr, before);
    QCOMPARE(m_page->StringGrid1->rowCount(), before + 1);
    QCOMPARE(m_messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(m_icons, message.isEmpty() ? QList<QMessageBox::Icon>() : QList{QMessageBox::Information});
}

void TestSearchPage::nineCriteria()
{
    for (int i = 0; i < 9; ++i)
        add(u"Livraison"_s);
    QCOMPARE(m_page->incr, 9);
    selectField(u"Livraison"_s);
    m_page->Button1Click();
    QCOMPARE(m_messages, QStringList{u"le nombre de critère est saturé"_s});
    QCOMPARE(m_page->incr, 9);
    QCOMPARE(shownPanel(), 3); // the panel is left as it was

    m_page->StringGrid1->setCurrentCell(4, 0);
    m_page->Button7Click();
    QCOMPARE(m_page->incr, 8);
    m_page->Button1Click();
    QCOMPARE(m_page->incr, 9);
    m_page->Button2Click();
    add(u"Livraison"_s);
    QCOMPARE(m_page->incr, 1);
    QCOMPARE(m_messages.size(), 1);
}

void TestSearchPage::linkWords()
{
    add(u"Livraison"_s);
    add(u"fiches"_s);
    m_page->RadioButton4->setChecked(true);
    add(u"Réalisation"_s);
    QCOMPARE(cell(1, 0), QString());
    QCOMPARE(cell(2, 0), u"ET"_s);
    QCOMPARE(cell(3, 0), u"OU"_s);
}

void TestSearchPage::removeFirst()
{
    add(u"Livraison"_s);
    m_page->RadioButton4->setChecked(true);
    add(u"fiches"_s);
    m_page->StringGrid1->setCurrentCell(1, 0);
    QVERIFY(m_page->Button7->isEnabled());
    m_page->Button7Click();
    QCOMPARE(m_page->incr, 1);
    QCOMPARE(m_page->StringGrid1->rowCount(), 2);
    QCOMPARE(cell(1, 0), u"OU"_s);
    QCOMPARE(cell(1, 1), u"fiches"_s);
    // The left-over OU is ignored: the search finds the data sheets.
    m_page->Button6Click();
    QCOMPARE(m_module->SQueryCount->asString(u"nombreEnr"_s), u"1"_s);
}

void TestSearchPage::removeWithHeadingSelected()
{
    add(u"Livraison"_s);
    m_page->StringGrid1->setCurrentCell(0, 0);
    m_page->Button7Click();
    QCOMPARE(m_page->incr, 1);
    m_page->Button2Click();
    m_page->Button7Click();
    QCOMPARE(m_page->incr, 0);
    QCOMPARE(m_page->StringGrid1->rowCount(), 1);
}

void TestSearchPage::newSearch()
{
    add(u"Livraison"_s);
    m_page->Button6Click();
    const QString count = m_page->DBText1->text();
    m_page->RadioButton4->setChecked(true);
    selectField(u"Réfdoc"_s);
    m_page->Edit1->setText(u"x"_s);
    m_page->Button2Click();
    QCOMPARE(m_page->incr, 0);
    QCOMPARE(m_page->StringGrid1->rowCount(), 1);
    QCOMPARE(cell(0, 2), u"Condition de critère"_s);
    QCOMPARE(m_page->Edit1->text(), QString());
    QCOMPARE(shownPanel(), 0);
    QVERIFY(m_page->RadioButton4->isChecked());
    QCOMPARE(m_page->DBText1->text(), count);
}

void TestSearchPage::yearKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("letters dropped") << u"a1b9,9-5"_s << u"1995"_s;
    QTest::newRow("four digits at most") << u"20171"_s << u"2017"_s;
}

void TestSearchPage::yearKeys()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    for (QLineEdit *box : {m_page->Edit3, m_page->Edit4}) {
        box->clear();
        QTest::keyClicks(box, typed);
        QCOMPARE(box->text(), kept);
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), kept.chopped(1));
    }
    QChar key = u'\x7f';
    m_page->Edit3KeyPress(key);
    QCOMPARE(key, QChar(u'\x7f'));
    key = u'x';
    m_page->Edit4KeyPress(key);
    QVERIFY(key.isNull());
}

void TestSearchPage::search()
{
    add(u"Livraison"_s);
    m_page->RadioButton4->setChecked(true);
    add(u"fiches"_s);
    QVERIFY(!m_page->Button7->isEnabled());
    m_page->Button6Click();
    QCOMPARE(m_page->PageControl2->currentIndex(), int(SearchPage::ResultsPage));
    QCOMPARE(m_module->SQuery->recordCount(), 3);
    QCOMPARE(m_page->DBText1->text(), u"3"_s);
    QCOMPARE(m_page->StringGrid1->currentRow(), 2);
    QCOMPARE(m_page->jsel, 2);
    QVERIFY(m_page->Button7->isEnabled());
    QCOMPARE(m_page->incr, 2); // the list itself is left as it was
    QCOMPARE(m_messages, QStringList());
}

void TestSearchPage::searchRefused()
{
    add(u"Livraison"_s);
    m_page->StringGrid1->item(1, 1)->setText(u"Inconnu"_s);
    m_page->Button6Click();
    QCOMPARE(m_icons, QList{QMessageBox::Critical});
    QCOMPARE(m_messages, QStringList{u"Le champ « Inconnu » n'est pas une colonne de la table RTableprincip."_s});
    QCOMPARE(m_page->PageControl2->currentIndex(), int(SearchPage::ResultsPage));
    QCOMPARE(m_module->SQuery->recordCount(), 0);
    QCOMPARE(m_page->PersoDBGrid2->model()->rowCount(), 0);
}

void TestSearchPage::openFromResults_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("empty list") << u"nothing like this"_s << QStringList{};
    QTest::newRow("empty link") << u"NA 442"_s << QStringList{};
    QTest::newRow("link") << u"DTR C 2.2"_s << QStringList{u"dtr-c22"_s};
}

void TestSearchPage::openFromResults()
{
    QFETCH(QString, reference);
    QFETCH(QStringList, opened);
    selectField(u"Réfdoc"_s);
    m_page->Edit1->setText(reference);
    m_page->Button1Click();
    m_page->Button6Click();
    for (int column = 0; column < 7; column += 3)
        m_page->PersoDBGrid2CellClick(column);
    QStringList expected;
    for (int column = 0; column < 7; column += 3)
        expected += opened;
    QCOMPARE(m_opened, expected);
}

void TestSearchPage::clickOpensOnce()
{
    // Through the grid itself: a click on a row makes it current and opens
    // its document once.
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    m_page->Button6Click();
    TPersoDBGrid *grid = m_page->PersoDBGrid2;
    int row = -1;
    const int link = m_module->SQuery->requireField(u"LienDoc"_s);
    for (int r = 0; r < m_module->SQuery->recordCount() && row < 0; ++r) {
        if (m_module->SQuery->plainStringAt(r, link) == u"en206"_s)
            row = r;
    }
    QVERIFY(row >= 0);
    const QRect rect = grid->visualRect(grid->model()->index(row, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(m_opened, QStringList{u"en206"_s});
}

void TestSearchPage::keyOpensTheCurrentRow_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void TestSearchPage::keyOpensTheCurrentRow()
{
    // From the keyboard alone: the row reached with the arrow keys, then
    // Return or Enter opens its document once.
    QFETCH(int, key);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    m_page->Button6Click();
    TPersoDBGrid *grid = m_page->PersoDBGrid2;
    const int link = m_module->SQuery->requireField(u"LienDoc"_s);
    int row = -1;
    for (int r = 0; r < m_module->SQuery->recordCount() && row < 0; ++r) {
        if (m_module->SQuery->plainStringAt(r, link) == u"en206"_s)
            row = r;
    }
    QVERIFY(row > 0);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row - 1, 1));
    QTest::keyClick(grid, Qt::Key_Down);
    QVERIFY(m_opened.isEmpty());
    QTest::keyClick(grid, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(m_opened, QStringList{u"en206"_s});
}

// The field list and the criteria list are one Tab stop each: Tab goes on
// from any row, the arrow keys move between rows.
void TestSearchPage::tabLeavesEachList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("row");
    QTest::newRow("fields, first row") << u"PersoDBGrid1"_s << 0;
    QTest::newRow("fields, second row") << u"PersoDBGrid1"_s << 1;
    QTest::newRow("criteria, heading") << u"StringGrid1"_s << 0;
    QTest::newRow("criteria, first criterion") << u"StringGrid1"_s << 1;
}

void TestSearchPage::tabLeavesEachList()
{
    QFETCH(QString, list);
    QFETCH(int, row);
    add(u"Livraison"_s);
    add(u"fiches"_s);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    m_page->activateWindow();
    auto *view = m_page->findChild<QAbstractItemView *>(list);
    QVERIFY(view);
    view->setFocus();
    view->setCurrentIndex(view->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(view->currentIndex().row(), row + 1);
    QVERIFY(view->hasFocus());
    QTest::keyClick(view, Qt::Key_Tab);
    QVERIFY(!view->hasFocus());
    QVERIFY(m_page->isAncestorOf(QApplication::focusWidget()));
    QApplication::focusWidget()->setFocus(); // settles the focus chain
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(view->hasFocus());
}

// A search from the keyboard alone: the field chosen with the arrow keys,
// Tab to its input, the value typed, Tab to "Ajouter" and Space, Tab on to
// "Lancer la Recherche" and Space, then Return on the result opens it.
void TestSearchPage::wholeSearchFromTheKeyboard()
{
    QTemporaryDir dir;
    const QString savedCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const auto restore = qScopeGuard([&] {
        QDir::setCurrent(savedCwd);
        setDesktopLauncher(nullptr);
    });
    QVERIFY(QDir().mkpath(u"doc"_s));
    QFile pdf(documentPath(u"dtr-c22"_s));
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
    pdf.close();
    QStringList launched;
    setDesktopLauncher(std::make_unique<RecordingLauncher>(&launched));
    m_page->setDocumentOpener([this](const QString &link) {
        showDocumentLink(link, m_page.get(), u" accès réseau non autorisé ou fichier inexistant"_s);
    });

    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    m_page->activateWindow();
    const auto focused = [] { return QApplication::focusWidget(); };
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QVERIFY(focused());
        QTest::keyClick(focused(), key, modifiers);
    };

    // Tab reaches the field list first.
    m_page->PageControl2->tabBar()->setFocus();
    press(Qt::Key_Tab);
    QCOMPARE(focused(), m_page->PersoDBGrid1);
    const Dataset &fields = *m_module->Snomchamps;
    const int name = fields.requireField(u"nomchamp"_s);
    int target = -1;
    for (int r = 0; r < fields.recordCount() && target < 0; ++r) {
        if (fields.plainStringAt(r, name) == u"Réfdoc"_s)
            target = r;
    }
    QVERIFY(target >= 0);
    for (int r = fields.position(); r < target; ++r)
        press(Qt::Key_Down);
    for (int r = fields.position(); r > target; --r)
        press(Qt::Key_Up);
    QCOMPARE(fields.asString(u"nomchamp"_s), u"Réfdoc"_s);
    QVERIFY(m_page->TabControl1->isVisible());

    press(Qt::Key_Tab);
    QCOMPARE(focused(), m_page->Edit1);
    QTest::keyClicks(m_page->Edit1, u"DTR C 2.2"_s);
    press(Qt::Key_Tab);
    QCOMPARE(focused(), m_page->Button1);
    press(Qt::Key_Space);
    QCOMPARE(m_page->incr, 1);
    QCOMPARE(cell(1, 2), u"DTR C 2.2"_s);

    for (int steps = 0; focused() != m_page->Button6 && steps < 10; ++steps)
        press(Qt::Key_Tab);
    QCOMPARE(focused(), m_page->Button6);
    press(Qt::Key_Space);
    QCOMPARE(m_page->PageControl2->currentIndex(), int(SearchPage::ResultsPage));
    QCOMPARE(m_module->SQuery->recordCount(), 1);
    QCOMPARE(focused(), m_page->PersoDBGrid2);
    press(Qt::Key_Return);
    QCOMPARE(launched, QStringList{documentPath(u"dtr-c22"_s)});
    QCOMPARE(m_messages, QStringList());
}

QTEST_MAIN(TestSearchPage)
#include "tst_searchpage.moc"
