// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FloatingLayout.h"

#include <QtTest>

using kelvane::FloatingLayout;

class TstFloatingLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepsCentreFraction_data();
    void keepsCentreFraction();
    void followsContainerResizes();
    void anchoredLeftBottomKeepsDistances();
};

void TstFloatingLayout::keepsCentreFraction_data()
{
    QTest::addColumn<QRect>("design");
    QTest::addColumn<QSize>("container");
    QTest::addColumn<QRect>("expected");
    const QSize design(1000, 100);
    QTest::newRow("design size") << QRect(100, 10, 50, 20) << design << QRect(100, 10, 50, 20);
    QTest::newRow("double width") << QRect(100, 10, 50, 20) << QSize(2000, 100) << QRect(225, 10, 50, 20);
    QTest::newRow("double both") << QRect(100, 10, 50, 20) << QSize(2000, 200) << QRect(225, 30, 50, 20);
    QTest::newRow("narrower") << QRect(900, 40, 100, 20) << QSize(500, 100) << QRect(425, 40, 100, 20);
    QTest::newRow("above the top") << QRect(784, -2, 80, 14) << QSize(1000, 50) << QRect(784, -5, 80, 14);
}

void TstFloatingLayout::keepsCentreFraction()
{
    QFETCH(QRect, design);
    QFETCH(QSize, container);
    QFETCH(QRect, expected);
    QCOMPARE(FloatingLayout::floatingRect(design, QSize(1000, 100), container), expected);
}

void TstFloatingLayout::followsContainerResizes()
{
    QWidget container;
    container.resize(1000, 100);
    QWidget control(&container);
    FloatingLayout floating(&container, QSize(1000, 100));
    floating.addFloating(&control, QRect(100, 10, 50, 20));
    QCOMPARE(control.geometry(), QRect(100, 10, 50, 20));
    container.show();
    container.resize(2000, 200);
    QTRY_COMPARE(control.geometry(), QRect(225, 30, 50, 20));
    container.resize(1000, 100);
    QTRY_COMPARE(control.geometry(), QRect(100, 10, 50, 20));
}

void TstFloatingLayout::anchoredLeftBottomKeepsDistances()
{
    QWidget container;
    container.resize(1000, 500);
    QWidget control(&container);
    FloatingLayout floating(&container, QSize(1000, 500));
    floating.addAnchoredLeftBottom(&control, QRect(0, 280, 74, 33));
    container.show();
    container.resize(1500, 800);
    QTRY_COMPARE(control.geometry(), QRect(0, 580, 74, 33));
}

QTEST_MAIN(TstFloatingLayout)
#include "tst_floatinglayout.moc"
