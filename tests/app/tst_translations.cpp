// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup/Translations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The toolkit's own dialogs speak French once the translations are in.
class TstTranslations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void saveDialog_data();
    void saveDialog();
    void overwriteQuestion();
    void standardButtons_data();
    void standardButtons();
};

void TstTranslations::initTestCase()
{
    QVERIFY(kelvane::installTranslations(*QCoreApplication::instance()));
}

void TstTranslations::saveDialog_data()
{
    QTest::addColumn<QString>("text"); // a French text the dialog shows
    QTest::newRow("save button") << u"&Enregistrer"_s;
    QTest::newRow("cancel button") << u"Annuler"_s;
    QTest::newRow("file name") << u"&Nom de fichier :"_s;
    QTest::newRow("look in") << u"Voir dans :"_s;
}

void TstTranslations::saveDialog()
{
    QFETCH(QString, text);
    // The export's dialog, built as the grid builds it.
    QFileDialog dialog(nullptr, u"Exporter vers fichier excel"_s);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    QStringList shown;
    for (const QPushButton *button : dialog.findChildren<QPushButton *>())
        shown << button->text();
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        shown << label->text();
    QVERIFY2(shown.contains(text), qPrintable(shown.join(u" | "_s)));
}

void TstTranslations::overwriteQuestion()
{
    const QString question =
        QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?");
    QVERIFY2(question.contains(u"existe déjà"_s), qPrintable(question));
}

void TstTranslations::standardButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("yes") << int(QMessageBox::Yes) << u"&Oui"_s;
    QTest::newRow("no") << int(QMessageBox::No) << u"&Non"_s;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << u"Annuler"_s;
}

void TstTranslations::standardButtons()
{
    QFETCH(int, button);
    QFETCH(QString, text);
    QMessageBox box;
    box.setStandardButtons(QMessageBox::StandardButton(button));
    QCOMPARE(box.button(QMessageBox::StandardButton(button))->text(), text);
}

QTEST_MAIN(TstTranslations)
#include "tst_translations.moc"
