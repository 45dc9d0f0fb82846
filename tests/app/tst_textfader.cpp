// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TextFader.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using kelvane::TTextFader;

class TstTextFader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cyclesThroughLinesInOrder();
    void fadesInThenHolds();
    void stopsWhenHidden();
};

void TstTextFader::cyclesThroughLinesInOrder()
{
    TTextFader fader;
    fader.setPace({2, 1, 1});
    fader.setLines({u"un"_s, u"deux"_s, u"trois"_s});
    QCOMPARE(fader.currentLine(), 0);
    QSignalSpy changes(&fader, &TTextFader::lineChanged);
    fader.show();
    QTRY_VERIFY(changes.size() >= 5);
    QList<int> order;
    for (const auto &change : changes)
        order.append(change.at(0).toInt());
    QCOMPARE(order.mid(0, 5), (QList<int>{1, 2, 0, 1, 2}));
}

void TstTextFader::fadesInThenHolds()
{
    TTextFader fader;
    // A hold long enough that the test never sees its end.
    fader.setPace({3, 1, 3'600'000});
    fader.setLines({u"un"_s, u"deux"_s});
    QCOMPARE(fader.opacity(), 0.0);
    fader.show();
    QTRY_COMPARE(fader.opacity(), 1.0);
    QVERIFY(fader.isTicking()); // only the hold is pending
    QCOMPARE(fader.currentLine(), 0);
}

void TstTextFader::stopsWhenHidden()
{
    TTextFader fader;
    fader.setPace({3, 1, 1});
    fader.setLines({u"un"_s});
    QVERIFY(!fader.isTicking()); // never shown
    fader.show();
    QVERIFY(fader.isTicking());
    fader.hide();
    QVERIFY(!fader.isTicking());
    fader.show();
    fader.setActive(false);
    QVERIFY(!fader.isTicking());
}

QTEST_MAIN(TstTextFader)
#include "tst_textfader.moc"
