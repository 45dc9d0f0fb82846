// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/QuickSearchBox.h"

#include "fulltext/IndexBuilder.h"

#include <QKeyEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace kelvane {

namespace {

// The same text serves as tooltip and accessible description, and it comes back as the tooltip
// once the progress ends.
QString hint()
{
    return u"Recherche dans les titres, références, mots-clés et le texte des documents (Ctrl+F)\n"
           u"béton armé : tous les mots ; \"béton armé\" : les mots qui se suivent ; -acier : sans ce mot"_s;
}

} // namespace

QuickSearchBox::QuickSearchBox(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(u"EditRechercheRapide"_s);
    setPlaceholderText(u"Rechercher un document"_s);
    setAccessibleName(u"Recherche rapide"_s);
    setAccessibleDescription(hint());
    setClearButtonEnabled(true);
    setToolTip(hint());
    m_pause.setSingleShot(true);
    // Each edit restarts the single-shot timer, so one search is asked for 150 ms after the last
    // keystroke; textEdited is not emitted by setText, so text set by the program asks for
    // nothing.
    m_pause.setInterval(kPauseMs);
    connect(this, &QLineEdit::textEdited, &m_pause, qOverload<>(&QTimer::start));
    connect(this, &QLineEdit::returnPressed, this, [this] {
        // Stopping the timer keeps Return from being followed by a second request for the same
        // text.
        m_pause.stop();
        Q_EMIT searchRequested(text());
    });
    connect(&m_pause, &QTimer::timeout, this, [this] { Q_EMIT searchRequested(text()); });
}

void QuickSearchBox::setProgress(int done, int total)
{
    m_done = done;
    m_total = total;
    // While files are being indexed, the tooltip shows the progress instead of the hint.
    setToolTip(total > 0 ? fulltext::progressText(done, total) : hint());
    update();
}

void QuickSearchBox::keyPressEvent(QKeyEvent *event)
{
    // Only the bare key, or the keypad one, is handled here; with Shift or Ctrl, Escape and Down
    // go to the line edit.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Escape) {
            if (text().isEmpty()) {
                Q_EMIT leaveRequested();
            } else {
                // Emptied at once: the list empties with it, without the pause.
                m_pause.stop();
                clear();
                Q_EMIT searchRequested(QString());
            }
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Down) {
            Q_EMIT listRequested();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void QuickSearchBox::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (m_total <= 0)
        return;
    QPainter painter(this);
    // A band 2 pixels high sits 1 pixel above the bottom edge, inset 1 pixel on each side.
    const QRect band(1, height() - 3, width() - 2, 2);
    painter.fillRect(band, palette().color(QPalette::Midlight));
    // The width is computed in 64 bits: 200 pixels wide with 30 of 120 files done fills 50 pixels.
    painter.fillRect(QRect(band.topLeft(), QSize(int(qint64(band.width()) * m_done / m_total), band.height())),
                     palette().color(QPalette::Highlight));
}

} // namespace kelvane
