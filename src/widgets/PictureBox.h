#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace kelvane {

// A picture scaled to its box (its contents rectangle), reporting a left
// click. The scaled pixmap is cached until the box changes size.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    enum class Fit {
        Stretch,      // fill the box, aspect ratio not kept
        Proportional, // largest size that fits, centred, aspect ratio kept
    };

    // A picture already in memory (the small artwork).
    PictureBox(const QImage &image, Fit fit, QWidget *parent = nullptr);

    // A large picture file decoded straight at the size shown, never at full
    // size: neither the time nor the memory of the full picture is paid.
    PictureBox(const QString &largeFile, QWidget *parent = nullptr);

    const QPixmap &shownPixmap() const { return m_cache; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refreshCache();

    QImage m_image;
    QString m_largeFile;
    Fit m_fit;
    QPixmap m_cache;
    bool m_dirty = true;
};

} // namespace kelvane
