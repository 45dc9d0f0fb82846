// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TermsDialog.h"

#include "app/Credits.h"
#include "app/Termination.h"
#include "app/TermsText.h"
#include "app/TextFader.h"
#include "data/DocumentOpener.h"
#include "widgets/ClickLabel.h"
#include "widgets/Colours.h"
#include "widgets/Fonts.h"
#include "widgets/PictureBox.h"
#include "widgets/ShowDocument.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace kelvane {

TSplashs *Splashs = nullptr;

namespace {

const QSize kDesignSize{912, 583};
// The terms keep at least 181 pixels of height, the picture 100.
constexpr int kMaxShortening = 300;
// A title bar, while the window manager has not said how tall it is.
constexpr int kTitleAllowance = 32;

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

TSplashs::TSplashs(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(u"Splashs"_s);
    setWindowTitle(u"Condition d'utilisation du logiciel"_s);
    setFixedSize(kDesignSize);
    setFont(tahoma(11));
    setModal(true);

    Image1 = new PictureBox(u":/art/logo.svg"_s, PictureBox::Fit::Proportional, this);
    Image1->setObjectName(u"Image1"_s);
    Image1->setGeometry(0, 0, 121, 105);

    Label1 = new ClickLabel(u"Les nouveautés de la version 3..."_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setGeometry(128, 8, 232, 19);
    Label1->setFont(tahoma(16));
    Label1->setAlignment(Qt::AlignCenter);
    setTextColour(Label1, colours::blue);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setAccessibleDescription(u"Ouvre le document des nouveautés"_s);

    Label2 = new ClickLabel(u"(clique ici)"_s, this);
    Label2->setObjectName(u"Label2"_s);
    Label2->setGeometry(127, 33, 238, 19);
    Label2->setFont(tahoma(16));
    Label2->setAlignment(Qt::AlignCenter);
    setTextColour(Label2, colours::red);
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->setAccessibleDescription(u"Ouvre le document des nouveautés"_s);

    Image2 = new PictureBox(u":/art/icon-catalogue.svg"_s, PictureBox::Fit::Proportional, this);
    Image2->setObjectName(u"Image2"_s);
    Image2->setGeometry(0, 33, 393, 400);
    Label2->raise(); // lies over the illustration's top edge

    Label4 = new QLabel(QString(), this);
    Label4->setObjectName(u"Label4"_s);
    Label4->setGeometry(8, 432, 367, 57);
    Label4->setFont(tahoma(16));
    Label4->setWordWrap(true);
    setTextColour(Label4, colours::red);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(u"RichEdit1"_s);
    RichEdit1->setGeometry(399, 8, 495, 481);
    RichEdit1->setFrameShape(QFrame::NoFrame);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setFont(tahoma(13));
    RichEdit1->setReadOnly(true);
    RichEdit1->setPlainText(termsLines().join(u'\n'));
    RichEdit1->setAccessibleName(u"Conditions d'utilisation"_s);

    CheckBox1 = new QCheckBox(u"J'accepte les conditions"_s, this);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    CheckBox1->setGeometry(64, 503, 657, 17);
    CheckBox1->setAccessibleDescription(u"À cocher pour utiliser le logiciel"_s);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogYesButton), u"&Valider"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setGeometry(368, 526, 121, 25);
    BitBtn1->setDefault(true);
    BitBtn1->setAccessibleDescription(u"Ferme les conditions ; sans la case cochée, le programme se termine"_s);

    TextFad01 = new TTextFader(this);
    TextFad01->setObjectName(u"TextFad01"_s);
    TextFad01->setGeometry(0, 583 - 16, 912, 16);
    TextFad01->setFont(tahoma(11, true));
    QPalette fader = TextFad01->palette();
    fader.setColor(QPalette::Window, colours::desktop);
    fader.setColor(QPalette::WindowText, colours::purple);
    TextFad01->setPalette(fader);
    TextFad01->setPace({25, 30, 3500});
    TextFad01->setLines(creditLines());

    setTabOrder(CheckBox1, BitBtn1);
    setTabOrder(BitBtn1, RichEdit1);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(BitBtn1); });
    connect(Label1, &ClickLabel::clicked, this, [this] { Label1Click(Label1); });
    connect(Label2, &ClickLabel::clicked, this, [this] { Label1Click(Label2); });
}

void TSplashs::BitBtn1Click(QObject *)
{
    close();
}

void TSplashs::Label1Click(QObject *)
{
    showDocument(documentFolderPath(u"KelvaneNews.pdf"_s), this, u" Accès réseau non autorisé ou fichier inexistant"_s);
}

void TSplashs::FormCloseQuery()
{
    if (!CheckBox1->isChecked())
        requestTermination();
}

void TSplashs::reject() { }

void TSplashs::closeEvent(QCloseEvent *event)
{
    FormCloseQuery();
    m_answered = true;
    done(CheckBox1->isChecked() ? Accepted : Rejected);
    event->accept();
}

void TSplashs::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (key == Qt::Key_Escape || (enter && focusWidget() == RichEdit1)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TSplashs::fitToHeight(int height)
{
    const int shortBy = qBound(0, kDesignSize.height() - height, kMaxShortening);
    setFixedSize(kDesignSize.width(), kDesignSize.height() - shortBy);
    Image2->setGeometry(0, 33, 393, 400 - shortBy);
    Label4->setGeometry(8, 432 - shortBy, 367, 57);
    RichEdit1->setGeometry(399, 8, 495, 481 - shortBy);
    CheckBox1->setGeometry(64, 503 - shortBy, 657, 17);
    BitBtn1->setGeometry(368, 526 - shortBy, 121, 25);
    TextFad01->setGeometry(0, kDesignSize.height() - shortBy - 16, 912, 16);
}

void TSplashs::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        // Centred on the desktop, wherever the main window lies.
        const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            // The title bar is not counted in the dialog's height.
            const int frame = frameGeometry().height() - geometry().height();
            fitToHeight(screen->availableGeometry().height() - qMax(frame, kTitleAllowance));
            QRect box = frameGeometry();
            box.moveCenter(screen->availableGeometry().center());
            move(box.topLeft());
        }
    }
    QDialog::setVisible(visible);
}

void TSplashs::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CheckBox1->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace kelvane
