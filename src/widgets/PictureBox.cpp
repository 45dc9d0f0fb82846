// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/PictureBox.h"

#include "widgets/KeyboardEntry.h"
#include "widgets/SvgArt.h"

#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

namespace kelvane {

namespace {

bool isSvg(const QString &file)
{
    return file.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
}

} // namespace

PictureBox::PictureBox(const QString &file, Fit fit, QWidget *parent) : QWidget(parent), m_file(file), m_fit(fit) {}

PictureBox::~PictureBox() = default;

QSvgRenderer *PictureBox::renderer() const
{
    if (!m_renderer && isSvg(m_file))
        m_renderer = std::make_unique<QSvgRenderer>(m_file);
    return m_renderer.get();
}

QSize PictureBox::pictureSize() const
{
    if (QSvgRenderer *svg = renderer())
        return svg->defaultSize();
    return QImageReader(m_file).size();
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_dirty = true;
}

void PictureBox::refreshCache()
{
    m_dirty = false;
    m_cacheRatio = devicePixelRatioF();
    const QSize box = contentsRect().size();
    const QSize own = pictureSize();
    if (box.isEmpty() || own.isEmpty()) {
        m_cache = {};
        return;
    }
    const QSize shown = m_fit == Fit::Stretch ? box : own.scaled(box, Qt::KeepAspectRatio);
    const QSize pixels = shown * m_cacheRatio;
    QImage image;
    if (QSvgRenderer *svg = renderer()) {
        image = renderSvg(*svg, shown, m_cacheRatio);
    } else {
        QImageReader reader(m_file);
        reader.setScaledSize(pixels);
        image = reader.read();
    }
    image.setDevicePixelRatio(m_cacheRatio);
    m_cache = QPixmap::fromImage(image);
}

void PictureBox::paintEvent(QPaintEvent *)
{
    // Drawn on first paint: a hidden picture costs nothing.
    if (m_dirty || m_cacheRatio != devicePixelRatioF())
        refreshCache();
    if (!m_cache.isNull()) {
        QPainter painter(this);
        QRect target(QPoint(), m_cache.deviceIndependentSize().toSize());
        target.moveCenter(contentsRect().center());
        painter.drawPixmap(target.topLeft(), m_cache);
    }
    paintFocusFrame(this);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void PictureBox::keyPressEvent(QKeyEvent *event)
{
    if (isActivationKey(event)) {
        event->accept();
        Q_EMIT clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kelvane
