#include "PictureBox.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

namespace kelvane {

PictureBox::PictureBox(const QImage &image, Fit fit, QWidget *parent)
    : QWidget(parent), m_image(image), m_fit(fit)
{
}

PictureBox::PictureBox(const QString &largeFile, QWidget *parent)
    : QWidget(parent), m_largeFile(largeFile), m_fit(Fit::Stretch)
{
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_dirty = true;
}

void PictureBox::refreshCache()
{
    m_dirty = false;
    const QSize box = contentsRect().size();
    if (box.isEmpty()) {
        m_cache = {};
        return;
    }
    if (!m_largeFile.isEmpty()) {
        QImageReader reader(m_largeFile);
        reader.setScaledSize(box);
        m_cache = QPixmap::fromImage(reader.read());
        return;
    }
    if (m_image.isNull()) {
        m_cache = {};
        return;
    }
    const Qt::AspectRatioMode mode = m_fit == Fit::Stretch ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio;
    m_cache = QPixmap::fromImage(m_image.scaled(box, mode, Qt::SmoothTransformation));
}

void PictureBox::paintEvent(QPaintEvent *)
{
    // Decoded on first paint: a hidden picture costs nothing.
    if (m_dirty)
        refreshCache();
    if (m_cache.isNull())
        return;
    QPainter painter(this);
    const QRect box = contentsRect();
    QRect target(QPoint(), m_cache.size());
    target.moveCenter(box.center());
    painter.drawPixmap(target.topLeft(), m_cache);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

} // namespace kelvane
