// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace kelvane {

class ClickLabel;
class PictureBox;
class TTextFader;

// The terms-of-use dialog shown at every start: the user ticks the box and
// closes the dialog, or the program ends.
class TSplashs : public QDialog {
    Q_OBJECT
public:
    explicit TSplashs(QWidget *parent = nullptr);

    PictureBox *Image1;
    ClickLabel *Label1;
    ClickLabel *Label2;
    PictureBox *Image2;
    QLabel *Label4;
    QTextEdit *RichEdit1;
    QCheckBox *CheckBox1;
    QPushButton *BitBtn1;
    TTextFader *TextFad01;

    void BitBtn1Click(QObject *Sender);
    void Label1Click(QObject *Sender);
    // The close check: an unticked box requests termination; the close is
    // never refused.
    void FormCloseQuery();

    // Whether the dialog was closed once, box ticked or not.
    bool isAnswered() const { return m_answered; }

    // There is no cancel: Escape and reject do nothing.
    void reject() override;
    // Centred on the desktop when it shows.
    void setVisible(bool visible) override;

    // Made shorter to fit a low screen: the terms scroll in less height and
    // the picture shrinks; the box and "Valider" stay whole.
    void fitToHeight(int height);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_answered = false;
};

// The one terms dialog of the running program.
extern TSplashs *Splashs;

} // namespace kelvane
