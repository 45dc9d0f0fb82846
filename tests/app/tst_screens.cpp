// SPDX-License-Identifier: GPL-3.0-or-later
// The main window, its pages and the terms dialog on the screen this run is
// given (KELVANE_TEST_SCREEN, "WIDTHxHEIGHT@SCALE", set with the offscreen
// platform's screen and QT_SCALE_FACTOR): within the screen's available
// area, no shown control outside its parent, the header art across the
// whole width, the thumbnails and "Valider" whole.
#include "app/MainWindow.h"
#include "app/TermsDialog.h"
#include "assistant/AssistantPage.h"
#include "widgets/PictureBox.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// Whether widget lies in the scrolled contents of a scroll area (a viewport
// between it and top): there, being outside the visible part is scrolling.
bool scrolled(const QWidget *widget, const QWidget *top)
{
    for (const QWidget *w = widget->parentWidget(); w && w != top; w = w->parentWidget()) {
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
            area && area->viewport() == w)
            return true;
    }
    return false;
}

// Shown controls that stick out of their parent, by object name and class.
QStringList cutControls(const QWidget *top, const QStringList &allowed = {})
{
    QStringList cut;
    for (const QWidget *widget : top->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->isWindow() || scrolled(widget, top))
            continue;
        if (allowed.contains(widget->objectName()))
            continue;
        const QWidget *parent = widget->parentWidget();
        if (!parent->rect().contains(widget->geometry()))
            cut.append(u"%1 (%2) %3,%4 %5x%6 in %7 (%8x%9)"_s
                           .arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className()))
                           .arg(widget->x())
                           .arg(widget->y())
                           .arg(widget->width())
                           .arg(widget->height())
                           .arg(parent->objectName())
                           .arg(parent->width())
                           .arg(parent->height()));
    }
    return cut;
}

} // namespace

class TestScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void mainWindowPages_data();
    void mainWindowPages();
    void windowIcon();
    void termsDialog();

private:
    QRect m_available;
};

void TestScreens::initTestCase()
{
    // The screen asked for, or the run proves nothing.
    const QString asked = qEnvironmentVariable("KELVANE_TEST_SCREEN");
    const QStringList parts = asked.split(u'@');
    QVERIFY2(parts.size() == 2, "KELVANE_TEST_SCREEN is WIDTHxHEIGHT@SCALE");
    const QStringList size = parts[0].split(u'x');
    QCOMPARE(size.size(), 2);
    const double scale = parts[1].toDouble();
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const QSize logical(qRound(size[0].toInt() / scale), qRound(size[1].toInt() / scale));
    QCOMPARE(screen->size(), logical);
    m_available = screen->availableGeometry();
    qInfo("screen %s: %dx%d logical", qPrintable(asked), m_available.width(), m_available.height());
}

void TestScreens::mainWindowPages_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("home") << int(TArbre::PrincipalePage);
    QTest::newRow("catalogues") << int(TArbre::CataloguesPage);
    QTest::newRow("assistant") << int(TArbre::AssistantsGraphiquesPage);
    QTest::newRow("search") << int(TArbre::RechercheSelectivePage);
    QTest::newRow("quick search") << int(TArbre::RechercheRapidePage);
}

void TestScreens::mainWindowPages()
{
    QFETCH(int, page);
    TArbre arbre;
    arbre.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&arbre));
    if (page != TArbre::PrincipalePage)
        arbre.Label2Click(nullptr); // the header's section icons show
    arbre.PageControl1->setCurrentIndex(page);
    QCoreApplication::processEvents();

    QVERIFY2(m_available.contains(arbre.frameGeometry()),
             qPrintable(u"window %1,%2 %3x%4"_s.arg(arbre.frameGeometry().x())
                            .arg(arbre.frameGeometry().y())
                            .arg(arbre.frameGeometry().width())
                            .arg(arbre.frameGeometry().height())));
    // Unmaximised, it may not be made taller or wider than the screen either.
    QVERIFY(arbre.minimumSize().width() <= m_available.width());
    QVERIFY(arbre.minimumSize().height() <= m_available.height());
    QVERIFY(arbre.minimumSizeHint().height() <= m_available.height());

    // The header art is cropped above the band on purpose; it reaches the
    // right edge.
    const QStringList cut = cutControls(&arbre, {u"ImageFondHaut"_s});
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u"\n"_s)));
    QVERIFY(arbre.ImageFondHaut->geometry().right() >= arbre.Panel3->width() - 1);

    if (page == TArbre::AssistantsGraphiquesPage) {
        // The thumbnails apart from one another.
        QList<QRect> boxes;
        for (const char16_t *name : {u"Image7", u"Image12", u"Image13", u"Image8", u"Image17", u"Image6"}) {
            auto *box = arbre.assistantPage()->findChild<PictureBox *>(QString::fromUtf16(name));
            QVERIFY(box && box->isVisible());
            for (const QRect &other : std::as_const(boxes))
                QVERIFY2(!other.intersects(box->geometry()), qPrintable(QString::fromUtf16(name)));
            boxes.append(box->geometry());
        }
    }
}

void TestScreens::windowIcon()
{
    TArbre arbre;
    QVERIFY(!arbre.windowIcon().isNull());
    QVERIFY(!arbre.windowIcon().pixmap(48, 48).isNull());
}

void TestScreens::termsDialog()
{
    TArbre arbre;
    TSplashs terms(&arbre);
    terms.show();
    QVERIFY(QTest::qWaitForWindowExposed(&terms));
    QVERIFY2(m_available.contains(terms.frameGeometry()),
             qPrintable(u"dialog %1x%2"_s.arg(terms.frameGeometry().width()).arg(terms.frameGeometry().height())));
    const QStringList cut = cutControls(&terms);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u"\n"_s)));
    for (QWidget *whole : {static_cast<QWidget *>(terms.BitBtn1), static_cast<QWidget *>(terms.CheckBox1)}) {
        QVERIFY(whole->isVisible());
        QVERIFY(terms.rect().contains(whole->geometry()));
    }
    // Nothing lies over the button or the box.
    QCOMPARE(terms.childAt(terms.BitBtn1->geometry().center()), terms.BitBtn1);
    terms.CheckBox1->setChecked(true);
    terms.close();
}

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
