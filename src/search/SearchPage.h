// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/SearchCriterion.h"

#include <QMessageBox>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace kelvane {

class DBText;
class LookupComboBox;
class TPersoDBGrid;
class TdmR;

// The search engine page: the criteria editor ("Moteur de recherche") and
// the results of the last search ("Résultat de recherche"). Handlers keep
// the names of the controls and events they serve so that the main window
// can forward its own to them.
class SearchPage : public QWidget {
    Q_OBJECT
public:
    // How a message reaches the user; tests replace it to read messages
    // instead of blocking on a modal box.
    using MessageHandler = std::function<void(QMessageBox::Icon icon, const QString &text)>;
    // Opens a document from its link (" accès réseau non autorisé ou
    // fichier inexistant" on failure is the opener's affair).
    using DocumentOpener = std::function<void(const QString &link)>;

    // Pages of PageControl2, in index order.
    enum Page : int {
        CriteriaPage = 0, // "Moteur de recherche"
        ResultsPage = 1,  // "Résultat de recherche"
    };

    explicit SearchPage(QWidget *parent = nullptr);
    ~SearchPage() override;

    // Binds the grids, lookup lists and count to the data module's data
    // sources and lets its field list call selectionChoix. Can be called
    // before or after the module opens its datasets.
    void setDataModule(TdmR *module);
    void setMessageHandler(MessageHandler handler) { m_messages = std::move(handler); }
    void setDocumentOpener(DocumentOpener opener) { m_openDocument = std::move(opener); }

    // Criteria editor.
    void selectionChoix();
    void PersoDBGrid1CellClick(int column);
    void Button1Click();
    void Button7Click();
    void Button2Click();
    void StringGrid1Click();
    // Year boxes: a key is kept only if it is a digit, backspace or 127;
    // otherwise it is set to null and dropped.
    void Edit3KeyPress(QChar &key);
    void Edit4KeyPress(QChar &key);
    // Heading row only, no criteria.
    void resetCriteriaList();

    // Search and results.
    void Button6Click();
    void PersoDBGrid2CellClick(int column);

    // The criteria rows as the search reads them (kinds from the catalogue).
    QList<search::Criterion> criteria() const;
    // The list made of these rows instead (a saved search), at most nine;
    // the criteria tab shown.
    void setCriteria(const QList<search::Criterion> &criteria);

    int incr = 0; // number of criteria in StringGrid1
    int jsel = 0; // criteria row last read by a search

    QTabWidget *PageControl2 = nullptr;
    QWidget *TabSheet5 = nullptr;
    QWidget *TabSheet6 = nullptr;

    TPersoDBGrid *PersoDBGrid1 = nullptr;
    QFrame *TabControl1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QFrame *TabControl2 = nullptr;
    LookupComboBox *DBLookupComboBoxNature = nullptr;
    LookupComboBox *DBLookupComboBoxtypeDoc = nullptr;
    LookupComboBox *DBLookupComboBoxTypeDocDetail = nullptr;
    QFrame *TabControl3 = nullptr;
    QFrame *TabControl4 = nullptr;
    QLabel *LabelEntre = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLabel *LabelEt = nullptr;
    QLineEdit *Edit4 = nullptr;
    QPushButton *Button1 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QRadioButton *RadioButton4 = nullptr;
    QTableWidget *StringGrid1 = nullptr;
    QPushButton *Button7 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button6 = nullptr;
    QLabel *LabelAideTitre = nullptr;
    QLabel *LabelAideEtapes = nullptr;
    QLabel *LabelAideTypes = nullptr;

    QFrame *Panel5 = nullptr;
    QLabel *Label17 = nullptr;
    DBText *DBText1 = nullptr;
    TPersoDBGrid *PersoDBGrid2 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildCriteriaPage();
    void buildResultsPage();
    void message(QMessageBox::Icon icon, const QString &text);
    void setCell(int row, int column, const QString &text);
    QString cell(int row, int column) const;
    void addCriterion(const QString &condition);
    void showPanel(QFrame *panel);
    void fitHelp();
    LookupComboBox *shownLookup() const;

    TdmR *m_module = nullptr;
    MessageHandler m_messages;
    DocumentOpener m_openDocument;
};

} // namespace kelvane
