// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Termination.h"
#include "app/TermsDialog.h"
#include "app/TextFader.h"
#include "data/DocumentOpener.h"
#include "ModalCatcher.h"
#include "RecordingLauncher.h"
#include "widgets/ClickLabel.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QWindow>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// Runs exec() on the dialog and acts on it once it is up; returns whether
// the dialog closed within the time (it may stay open on purpose).
bool execWith(TSplashs &dialog, const std::function<void()> &act, bool *stillOpenAfterAct = nullptr)
{
    // Set only when the fallback below had to close the dialog. The function therefore returns
    // true only if the act closed it. With Escape, for example, the dialog stays up, the fallback
    // closes it, and the result is false.
    bool closedByUs = false;
    // A zero-delay timer fires inside exec()'s own loop, so the act runs on the dialog as it is
    // shown.
    QTimer::singleShot(0, &dialog, [&] {
        act();
        // Visibility is read before the fallback can close the dialog.
        if (stillOpenAfterAct)
            *stillOpenAfterAct = dialog.isVisible();
        if (dialog.isVisible()) {
            // Leave it the accepted way so exec() returns.
            dialog.CheckBox1->setChecked(true);
            dialog.BitBtn1->click();
            closedByUs = true;
        }
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // If the act hangs or nothing closes the dialog, done(0) ends exec() after 20 s so the run
    // goes on.
    QObject::connect(&watchdog, &QTimer::timeout, &dialog, [&] { dialog.done(0); });
    watchdog.start(20000);
    dialog.exec();
    return !closedByUs;
}

} // namespace

class TstTermsDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { clearTermination(); }
    // The news test gives the launcher a pointer to its own local list. Resetting it here keeps
    // that launcher from outliving the list.
    void cleanup() { setDesktopLauncher(nullptr); }
    void windowAndControls();
    void controlPlaces_data();
    void controlPlaces();
    void termsText_data();
    void termsText();
    void close_data();
    void close();
    void escapeDoesNothing();
    void centredOnTheDesktop();
    void enterPressesValiderFromCheckBox();
    void enterInTextAreaDoesNotValidate();
    void newsLabelsOpenNewsDocument_data();
    void newsLabelsOpenNewsDocument();
};

void TstTermsDialog::windowAndControls()
{
    TSplashs dialog;
    QCOMPARE(dialog.windowTitle(), u"Condition d'utilisation du logiciel"_s);
    QCOMPARE(dialog.size(), QSize(912, 583));
    // Equal minimum and maximum sizes fix the dialog at 912x583.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(dialog.font().pixelSize(), 11);
    QCOMPARE(dialog.Label1->text(), u"Les nouveautés de la version 3..."_s);
    QCOMPARE(dialog.Label2->text(), u"(clique ici)"_s);
    QCOMPARE(dialog.Label4->text(), QString());
    QCOMPARE(dialog.CheckBox1->text(), u"J'accepte les conditions"_s);
    QVERIFY(!dialog.CheckBox1->isChecked());
    QCOMPARE(dialog.BitBtn1->text(), u"&Valider"_s);
    QVERIFY(dialog.BitBtn1->isDefault());
    QVERIFY(!dialog.BitBtn1->icon().isNull());
    QVERIFY(dialog.RichEdit1->isReadOnly());
    // Six fader lines, each held 3500 ms and faded in 25 steps of 30 ms.
    QCOMPARE(dialog.TextFad01->lines().size(), 6);
    QCOMPARE(dialog.TextFad01->pace().holdMs, 3500);
    QCOMPARE(dialog.TextFad01->pace().fadeSteps, 25);
    QCOMPARE(dialog.TextFad01->pace().stepIntervalMs, 30);
    // Tab leads from the check box to Valider.
    QCOMPARE(dialog.CheckBox1->nextInFocusChain(), dialog.BitBtn1);

    bool focusOnCheckBox = false;
    // Focus is read once the dialog is shown under exec(), not on the dialog as built.
    execWith(dialog, [&] { focusOnCheckBox = dialog.focusWidget() == dialog.CheckBox1; });
    QVERIFY(focusOnCheckBox);
}

// Rectangles are in the dialog's coordinates. TextFad01 spans the full 912 width and ends at
// 567+16=583, the dialog's bottom edge.
void TstTermsDialog::controlPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::newRow("Image1") << u"Image1"_s << QRect(0, 0, 121, 105);
    QTest::newRow("Label1") << u"Label1"_s << QRect(128, 8, 232, 19);
    QTest::newRow("Label2") << u"Label2"_s << QRect(127, 33, 238, 19);
    QTest::newRow("Image2") << u"Image2"_s << QRect(0, 33, 393, 400);
    QTest::newRow("Label4") << u"Label4"_s << QRect(8, 432, 367, 57);
    QTest::newRow("RichEdit1") << u"RichEdit1"_s << QRect(399, 8, 495, 481);
    QTest::newRow("CheckBox1") << u"CheckBox1"_s << QRect(64, 503, 657, 17);
    QTest::newRow("BitBtn1") << u"BitBtn1"_s << QRect(368, 526, 121, 25);
    QTest::newRow("TextFad01") << u"TextFad01"_s << QRect(0, 567, 912, 16);
}

void TstTermsDialog::controlPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    TSplashs dialog;
    auto *control = dialog.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), place);
}

void TstTermsDialog::termsText_data()
{
    // Line numbers count from 1, and termsText turns them into block numbers with line - 1.
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    // Texts are compared exactly, including trailing spaces, doubled spaces and typographic
    // apostrophes.
    QTest::newRow("8") << 8 << u"Le logiciel tente de répondre aux besoins "_s;
    QTest::newRow("9") << 9 << u"des professionnels du bâtiment :"_s;
    QTest::newRow("18") << 18 << u"Tel qu'il a été conçu, le logiciel est une aide indispensable à ces "_s;
    QTest::newRow("19") << 19 << u"acteurs de la construction dans leurs décisions et interventions."_s;
    QTest::newRow("27") << 27 << u"A cet effet :"_s;
    QTest::newRow("29") << 29 << u" - Le logiciel  ne peut être considéré, comme un guide de "_s;
    QTest::newRow("30") << 30 << u"prescriptions du bâtiment, qu’à titre indicatif."_s;
    QTest::newRow("32") << 32 << u" - Il est élaboré à titre pédagogique non lucratif."_s;
    QTest::newRow("34") << 34 << u" - Sous cette dernière réserve, le contenu du cédérom ne peut "_s;
    QTest::newRow("35") << 35 << u"donc en aucune manière faire l'objet, même partiellement, d'une "_s;
    QTest::newRow("36") << 36 << u"utilisation commerciale."_s;
    QTest::newRow("38") << 38 << u" - L’utilisation de logiciel entraîne l'acceptation de tous les termes "_s;
    QTest::newRow("39") << 39 << u"et conditions présents dans cet avertissement conformément à la "_s;
    QTest::newRow("40") << 40 << u"réglementation en vigueur notamment celle régissant l’utilisation "_s;
    QTest::newRow("41") << 41 << u"des documents réglementaires et technique en Algérie. "_s;
    QTest::newRow("43") << 43 << u" - Si vous n’acceptez pas  les termes de cet avertissement, vous ne "_s;
    QTest::newRow("44") << 44 << u"pouvez pas utiliser ce logiciel. "_s;
    for (int empty : {7, 17, 20, 26, 28, 31, 33, 37, 42, 45})
        QTest::addRow("%d empty", empty) << empty << QString();
}

void TstTermsDialog::termsText()
{
    QFETCH(int, line);
    QFETCH(QString, text);
    TSplashs dialog;
    const QTextDocument *document = dialog.RichEdit1->document();
    // 45 blocks, so every row's block exists.
    QCOMPARE(document->blockCount(), 45);
    QCOMPARE(document->findBlockByNumber(line - 1).text(), text);
}

// Three ways to close, each with three tick histories, for nine rows. Only a box left unticked at
// the end leaves a termination pending.
void TstTermsDialog::close_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QList<bool>>("ticks"); // the box's states, in order, before closing
    QTest::addColumn<bool>("terminationPending");
    const QStringList ways = {u"Valider"_s, u"close box"_s, u"close"_s};
    for (const QString &how : ways) {
        QTest::addRow("%s unticked", qPrintable(how)) << how << QList<bool>{} << true;
        QTest::addRow("%s ticked", qPrintable(how)) << how << QList<bool>{true} << false;
        QTest::addRow("%s ticked then unticked", qPrintable(how)) << how << QList<bool>{true, false} << true;
    }
}

void TstTermsDialog::close()
{
    QFETCH(QString, how);
    QFETCH(QList<bool>, ticks);
    QFETCH(bool, terminationPending);
    ModalCatcher messages;
    TSplashs dialog;
    const bool closed = execWith(dialog, [&] {
        for (bool tick : ticks)
            dialog.CheckBox1->setChecked(tick);
        if (how == u"Valider")
            QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        else if (how == u"close box")
            dialog.windowHandle()->close(); // what the title bar's close box does
        else
            dialog.QWidget::close();        // Alt+F4 and any other close request
    });
    // The act closed the dialog itself, so the fallback accept in execWith was never used.
    QVERIFY(closed);
    QVERIFY(!dialog.isVisible());
    // Qualified with the namespace because the fetched local of the same name hides the function.
    QCOMPARE(kelvane::terminationPending(), terminationPending);
    QVERIFY(messages.boxes.isEmpty()); // a refusal says nothing
}

// Escape would reject a plain QDialog. This one must stay open and must not end the program.
void TstTermsDialog::escapeDoesNothing()
{
    TSplashs dialog;
    bool open = false;
    execWith(dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); }, &open);
    QVERIFY(open);
    QVERIFY(!kelvane::terminationPending());
}

void TstTermsDialog::centredOnTheDesktop()
{
    TSplashs dialog;
    QPoint centre;
    QPoint desktop;
    // The centre is read while the dialog is shown under exec(). The act then accepts the dialog
    // itself.
    execWith(dialog, [&] {
        centre = dialog.geometry().center();
        desktop = dialog.screen()->availableGeometry().center();
        dialog.CheckBox1->setChecked(true);
        dialog.BitBtn1->click();
    });
    // Within the rounding of the window's frame.
    QVERIFY2(qAbs(centre.x() - desktop.x()) <= 2 && qAbs(centre.y() - desktop.y()) <= 2,
             qPrintable(u"dialog centred at %1,%2, desktop at %3,%4"_s.arg(centre.x()).arg(centre.y())
                            .arg(desktop.x()).arg(desktop.y())));
}

// Space ticks the box and Return activates the default button, so Valider fires exactly once and
// nothing is left pending.
void TstTermsDialog::enterPressesValiderFromCheckBox()
{
    TSplashs dialog;
    int pressed = 0;
    connect(dialog.BitBtn1, &QPushButton::clicked, this, [&] { ++pressed; });
    const bool closed = execWith(dialog, [&] {
        QTest::keyClick(dialog.CheckBox1, Qt::Key_Space);
        QTest::keyClick(dialog.CheckBox1, Qt::Key_Return);
    });
    QVERIFY(closed);
    QCOMPARE(pressed, 1);
    QVERIFY(!kelvane::terminationPending());
}

// Return and keypad Enter typed into the read-only terms text must not reach the default button.
void TstTermsDialog::enterInTextAreaDoesNotValidate()
{
    TSplashs dialog;
    bool open = false;
    execWith(dialog, [&] {
        dialog.RichEdit1->setFocus();
        QTest::keyClick(dialog.RichEdit1, Qt::Key_Return);
        QTest::keyClick(dialog.RichEdit1, Qt::Key_Enter, Qt::KeypadModifier);
    }, &open);
    QVERIFY(open);
    QVERIFY(!kelvane::terminationPending());
}

void TstTermsDialog::newsLabelsOpenNewsDocument_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("present");
    QTest::newRow("Label1, missing") << u"Label1"_s << false;
    QTest::newRow("Label2, missing") << u"Label2"_s << false;
    QTest::newRow("Label1, present") << u"Label1"_s << true;
}

void TstTermsDialog::newsLabelsOpenNewsDocument()
{
    QFETCH(QString, label);
    QFETCH(bool, present);
    QTemporaryDir dir;
    const QString saved = QDir::currentPath();
    // The news file is looked for under the working directory, as the expected message path built
    // from dir shows.
    QVERIFY(QDir::setCurrent(dir.path()));
    if (present) {
        QVERIFY(QDir().mkpath(u"doc"_s));
        // An empty file is enough, since only whether it exists changes the outcome.
        QFile news(u"doc/KelvaneNews.pdf"_s);
        QVERIFY(news.open(QIODevice::WriteOnly));
    }
    QStringList opened;
    // Records the paths it is asked to open instead of launching anything.
    setDesktopLauncher(std::make_unique<RecordingLauncher>(&opened));
    ModalCatcher messages;
    TSplashs dialog;
    bool open = false;
    execWith(dialog, [&] {
        QTest::mouseClick(dialog.findChild<ClickLabel *>(label), Qt::LeftButton);
        // Waits inside exec() for the message box, if one is expected, to be recorded.
        QTRY_COMPARE(messages.boxes.size(), present ? 0 : 1);
    }, &open);
    // Restored before the checks, which return early on failure.
    QDir::setCurrent(saved);

    QVERIFY(open); // the dialog stays up after the message
    // The launcher is given the news path in every row, including the rows where the file is
    // missing.
    QCOMPARE(opened, QStringList{documentFolderPath(u"KelvaneNews.pdf"_s)});
    if (!present) {
        const ModalCatcher::Box &box = messages.boxes.first();
        // The message starts with a space and ends with the full path in native separators.
        QCOMPARE(box.text, u" Accès réseau non autorisé ou fichier inexistant\n"_s
                               + QDir::toNativeSeparators(dir.filePath(u"doc/KelvaneNews.pdf"_s)));
        QCOMPARE(box.title, u"Kelvane"_s);
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The box's parent is the dialog.
        QCOMPARE(box.parent.data(), &dialog);
    }
}

QTEST_MAIN(TstTermsDialog)
#include "tst_termsdialog.moc"
