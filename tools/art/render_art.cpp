// Renders one SVG source into a PNG (with alpha) or JPEG of an exact pixel size.
// Used at build time so the repository only carries the vector sources.

#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSize>
#include <QStringList>
#include <QSvgRenderer>
#include <QTextStream>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

int fail(const QString &message)
{
    QTextStream(stderr) << "kelvane-render-art: " << message << '\n';
    return 1;
}

QSize parseSize(const QString &text)
{
    const QStringList parts = text.split(u'x');
    if (parts.size() != 2)
        return {};
    bool okW = false;
    bool okH = false;
    const QSize size(parts.at(0).toInt(&okW), parts.at(1).toInt(&okH));
    return okW && okH && !size.isEmpty() ? size : QSize();
}

} // namespace

int main(int argc, char *argv[])
{
    // Raster painting into a QImage needs no platform plugin, so the tool runs
    // headless without one. The artwork carries no text, so no fonts either.
    QCoreApplication app(argc, argv);

    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4 || args.size() > 5)
        return fail(u"usage: kelvane-render-art <input.svg> <output.png|jpg> <W>x<H> [jpeg-quality]"_s);

    const QString input = args.at(1);
    const QString output = args.at(2);
    const QSize size = parseSize(args.at(3));
    if (!size.isValid())
        return fail(u"bad size '%1'"_s.arg(args.at(3)));
    const int quality = args.size() == 5 ? args.at(4).toInt() : 85;

    QSvgRenderer renderer(input);
    if (!renderer.isValid())
        return fail(u"cannot parse %1"_s.arg(input));

    // The view box is stretched onto the target, so a mismatch would distort the picture.
    const QRectF box = renderer.viewBoxF();
    const double wanted = double(size.width()) / size.height();
    const double drawn = box.width() / box.height();
    if (std::abs(wanted - drawn) / wanted > 0.005)
        return fail(u"%1: view box aspect %2 does not match %3x%4"_s.arg(input).arg(drawn).arg(size.width()).arg(size.height()));

    const bool jpeg = output.endsWith(u".jpg"_s, Qt::CaseInsensitive) || output.endsWith(u".jpeg"_s, Qt::CaseInsensitive);

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(jpeg ? Qt::white : Qt::transparent);
    // Fixed 96 dpi so the output does not depend on the machine that built it.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }

    QImageWriter writer(output, jpeg ? QByteArrayLiteral("jpg") : QByteArrayLiteral("png"));
    if (jpeg) {
        writer.setQuality(quality);
        writer.setOptimizedWrite(true);
        writer.setProgressiveScanWrite(true);
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    if (!writer.write(image))
        return fail(u"cannot write %1: %2"_s.arg(output, writer.errorString()));
    return 0;
}
