// SPDX-License-Identifier: GPL-3.0-or-later
// The card dialog's commands: what "Copier la référence" puts on the
// clipboard, "Ouvrir" and "Aperçu" only for a document with a file, each
// doing its own thing, a favourite added once.
#include "library/DocumentCardDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kelvane::library;

// Each row builds one card, opens a DocumentCardDialog on it and clicks its buttons, checking
// through three recording callbacks which command ran, with what, and how many times.
class TestLibraryUi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cardCommands_data();
    void cardCommands();
};

void TestLibraryUi::cardCommands_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("favourite");
    QTest::addColumn<QString>("copied");
    // The link is non-empty, so the open and preview buttons must exist. The favourite flag is
    // false, so the favourite button starts enabled and gets clicked.
    QTest::newRow("with a file") << u"dtr"_s << false << u"DTR B-C 2.2, Voiles, 2012"_s;
    // A null link means the dialog builds neither open nor preview button. Already a favourite
    // means the favourite button starts disabled, so the test never clicks it.
    QTest::newRow("no file, already a favourite") << QString() << true << u"DTR B-C 2.2, Voiles, 2012"_s;
}

void TestLibraryUi::cardCommands()
{
    QFETCH(QString, link);
    QFETCH(bool, favourite);
    QFETCH(QString, copied);
    DocumentCard card;
    card.found = true;
    card.code = u"M1"_s;
    card.ref = u"DTR B-C 2.2"_s;
    card.title = u"Voiles"_s;
    card.year = u"2012"_s;
    card.link = link;
    card.fields = {{u"Intitulé"_s, u"<b>Voiles</b>"_s}};
    QStringList opened, previewed, added;
    // Open and preview record the card's link and favourite records its code, so each list shows
    // exactly which callback fired and how often.
    DocumentCardDialog dialog(
        card, [&](const DocumentCard &c) { opened << c.link; }, [&](const DocumentCard &c) { previewed << c.link; },
        [&](const DocumentCard &c) { added << c.code; }, favourite);
    QCOMPARE(dialog.openButton() != nullptr, !link.isEmpty());
    QCOMPARE(dialog.previewButton() != nullptr, !link.isEmpty());
    if (dialog.openButton()) {
        dialog.openButton()->click();
        QCOMPARE(opened, QStringList{link});
        QVERIFY(previewed.isEmpty());
        // Clicking preview after open and then checking opened again shows that preview never
        // calls the open callback.
        dialog.previewButton()->click();
        QCOMPARE(previewed, QStringList{link});
        QCOMPARE(opened, QStringList{link});
    }
    dialog.copyButton()->click();
    // Both rows expect the same text, so what is copied depends on neither the link nor the
    // favourite state. The code M1 and the fields are left out of it.
    QCOMPARE(QApplication::clipboard()->text(), copied);
    QCOMPARE(dialog.favouriteButton()->isEnabled(), !favourite);
    if (!favourite) {
        dialog.favouriteButton()->click();
        QCOMPARE(added, QStringList{u"M1"_s});
        // After the one click the button is disabled, which keeps the card from being added a
        // second time.
        QVERIFY(!dialog.favouriteButton()->isEnabled());
    }
}

QTEST_MAIN(TestLibraryUi)
#include "tst_libraryui.moc"
