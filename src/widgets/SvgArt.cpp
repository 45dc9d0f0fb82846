// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/SvgArt.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

namespace kelvane {

QImage renderSvg(QSvgRenderer &renderer, QSize size, qreal dpr, const QColor &background)
{
    if (size.isEmpty() || !renderer.isValid())
        return {};
    const QSize pixels(qRound(size.width() * dpr), qRound(size.height() * dpr));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(background.isValid() ? background : QColor(Qt::transparent));
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    image.setDevicePixelRatio(dpr);
    return image;
}

namespace {

// QIcon asks an engine for size × ratio pixels; this one draws them from
// the vectors, once per size asked.
class SvgIconEngine : public QIconEngine {
public:
    SvgIconEngine(const QString &file, const QColor &background) : m_file(file), m_background(background) {}

    QIconEngine *clone() const override { return new SvgIconEngine(m_file, m_background); }

    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const quint64 key = (quint64(quint32(size.width())) << 32) | quint32(size.height());
        auto found = m_cache.constFind(key);
        if (found != m_cache.constEnd())
            return *found;
        if (!m_renderer)
            m_renderer = std::make_unique<QSvgRenderer>(m_file);
        const QPixmap pixmap = QPixmap::fromImage(renderSvg(*m_renderer, size, 1.0, m_background));
        m_cache.insert(key, pixmap);
        return pixmap;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap drawn = pixmap(QSize(qRound(rect.width() * dpr), qRound(rect.height() * dpr)), mode, state);
        drawn.setDevicePixelRatio(dpr);
        painter->drawPixmap(rect, drawn);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }

private:
    QString m_file;
    QColor m_background;
    std::unique_ptr<QSvgRenderer> m_renderer;
    QHash<quint64, QPixmap> m_cache;
};

} // namespace

QIcon svgIcon(const QString &file, const QColor &background)
{
    return QIcon(new SvgIconEngine(file, background));
}

} // namespace kelvane
