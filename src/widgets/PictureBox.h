// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QWidget>

#include <memory>

class QSvgRenderer;

namespace kelvane {

// A picture scaled to its box (its contents rectangle), reporting a left
// click, and, once made a keyboard entry, Return, Enter or Space while it has
// the focus. The scaled pixmap is cached until the box changes size or moves
// to a screen of another pixel ratio.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    enum class Fit {
        Stretch,      // fill the box, aspect ratio not kept
        Proportional, // largest size that fits, centred, aspect ratio kept
    };

    // A picture file: an SVG file is drawn from its vectors at the box's
    // device pixels; any other picture is decoded straight at the size
    // shown, never at full size.
    PictureBox(const QString &file, Fit fit, QWidget *parent = nullptr);
    ~PictureBox() override;

    // The picture's own size in logical pixels (an SVG file's declared size).
    QSize pictureSize() const;
    const QPixmap &shownPixmap() const { return m_cache; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refreshCache();
    QSvgRenderer *renderer() const;

    QString m_file;
    Fit m_fit;
    mutable std::unique_ptr<QSvgRenderer> m_renderer; // parsed on first use
    QPixmap m_cache;
    qreal m_cacheRatio = 0;
    bool m_dirty = true;
};

} // namespace kelvane
