// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QStackedWidget;

namespace kelvane {

class ClickLabel;
class DBText;
class PictureBox;
class TPersoDBGrid;
class TdmR;

// The graphic assistant: six illustrated pages whose hot spots list the
// documents of one rubric on a results page, a strip of thumbnails that
// switches between the pictures, and a band covering the page stack's tab
// row. Handlers keep the names of the controls and events they serve so that
// the main window can forward its own to them.
class AssistantPage : public QWidget {
    Q_OBJECT
public:
    explicit AssistantPage(QWidget *parent = nullptr);
    ~AssistantPage() override;

    // The data module whose GQuery and GQueryCount the searches reopen; no
    // search runs while none is set. Can be called before or after the
    // module opens its datasets.
    void setDataModule(TdmR *module);

    // Lists the documents whose rubric column AssGraphRub is true and shows
    // the results page; on a database error shows its text and stays on the
    // page shown.
    void LancerRechAssistantGraph(const QString &AssGraphRub);

    // Hot spots.
    void Puce1Click();
    void Puce2Click();
    void Puce3Click();
    void Puce4Click();
    void Puce21Click();
    void Puce22Click();
    void Puce23Click();
    void Puce30Click();
    void Puce31Click();
    void Puce36Click();
    void Puce37Click();
    void Puce38Click();
    void Puce39Click();
    void Puce41Click();
    void Puce51Click();
    void Puce52Click();
    void Puce53Click();
    void Puce54Click();
    void Puce55Click();
    void Puce61Click();
    void Puce62Click();
    void Puce63Click();
    void Puce64Click();
    void Puce65Click();
    void Puce66Click();
    void Puce67Click();
    void Puce68Click();

    // Thumbnails and the hidden link of the general view.
    void Image7Click();
    void Image12Click();
    void Image13Click();
    void Image8Click();
    void Image17Click();
    void Image6Click();
    void Label14Click();

    // A click on a data cell of the results (column: logical index).
    void PersoDBGrid4CellClick(int column);

    // The hot spot of that name ("Puce1" ...), or nullptr.
    PictureBox *hotSpotBox(const QString &name) const { return m_hotSpots.value(name); }

    QStackedWidget *PageControlAssGrp = nullptr;
    QFrame *Panel2 = nullptr;
    QFrame *Panel4 = nullptr;

    PictureBox *Image5 = nullptr;  // general view
    PictureBox *Image19 = nullptr; // Réalisation
    PictureBox *Image20 = nullptr; // Etanchéité
    PictureBox *Image18 = nullptr; // CES
    PictureBox *Image21 = nullptr; // CET
    PictureBox *Image15 = nullptr; // Matériaux
    ClickLabel *Label14 = nullptr;

    QFrame *Panel6 = nullptr;
    QLabel *Label18 = nullptr;
    DBText *DBText2 = nullptr;
    TPersoDBGrid *PersoDBGrid4 = nullptr;

    PictureBox *Image7 = nullptr;
    PictureBox *Image12 = nullptr;
    PictureBox *Image13 = nullptr;
    PictureBox *Image8 = nullptr;
    PictureBox *Image17 = nullptr;
    PictureBox *Image6 = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildPictures();
    void buildResults();
    void buildThumbnails();
    void placeThumbnails();
    PictureBox *picturePage(int index, const QString &name, const QString &picture);
    void hotSpotClick(const QString &name);

    TdmR *m_module = nullptr;
    QHash<QString, PictureBox *> m_hotSpots;
};

} // namespace kelvane
