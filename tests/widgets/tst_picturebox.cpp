// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/PictureBox.h"
#include "widgets/SvgArt.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// A 100 x 100 picture: red on its left half, blue on its right half.
const QByteArray halves =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
    "<rect width='50' height='100' fill='#ff0000'/>"
    "<rect x='50' width='50' height='100' fill='#0000ff'/>"
    "</svg>";

} // namespace

// Pictures drawn from their vectors on a screen at 200 %: every device pixel
// is drawn, none is a scaled-up copy of a logical one.
class TstPictureBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sharpAtTheScreenRatio_data();
    void sharpAtTheScreenRatio();
    void iconAtTheRatioAsked();

private:
    QTemporaryDir m_dir;
    QString m_svg;
};

void TstPictureBox::initTestCase()
{
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    QVERIFY(m_dir.isValid());
    m_svg = m_dir.filePath(u"halves.svg"_s);
    QFile file(m_svg);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(halves);
}

void TstPictureBox::sharpAtTheScreenRatio_data()
{
    QTest::addColumn<int>("fit");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("shown"); // logical size of the picture drawn
    QTest::newRow("proportional") << int(PictureBox::Fit::Proportional) << QSize(160, 100) << QSize(100, 100);
    QTest::newRow("stretched") << int(PictureBox::Fit::Stretch) << QSize(160, 100) << QSize(160, 100);
}

void TstPictureBox::sharpAtTheScreenRatio()
{
    QFETCH(int, fit);
    QFETCH(QSize, box);
    QFETCH(QSize, shown);
    PictureBox picture(m_svg, PictureBox::Fit(fit));
    picture.resize(box);
    picture.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picture));
    QTRY_VERIFY(!picture.shownPixmap().isNull());
    const QPixmap &pixmap = picture.shownPixmap();
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);
    QCOMPARE(pixmap.size(), shown * 2);
    QCOMPARE(picture.pictureSize(), QSize(100, 100));
    // The edge between the halves falls between two device pixels.
    const QImage image = pixmap.toImage();
    const int edge = shown.width(); // in device pixels: half of twice the width
    QCOMPARE(image.pixelColor(edge - 1, 10), QColor(Qt::red));
    QCOMPARE(image.pixelColor(edge, 10), QColor(Qt::blue));
}

void TstPictureBox::iconAtTheRatioAsked()
{
    const QIcon icon = svgIcon(m_svg);
    const QPixmap pixmap = icon.pixmap(QSize(16, 16), 2.0);
    QCOMPARE(pixmap.size(), QSize(32, 32));
    QCOMPARE(pixmap.toImage().pixelColor(15, 5), QColor(Qt::red));
    QCOMPARE(pixmap.toImage().pixelColor(16, 5), QColor(Qt::blue));
}

int main(int argc, char *argv[])
{
    // A screen at 200 %, as set by the desktop.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TstPictureBox test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_picturebox.moc"
