// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TextFader.h"

#include <QPainter>

#include <algorithm>

namespace kelvane {

TTextFader::TTextFader(QWidget *parent) : QWidget(parent)
{
    m_stepTimer.setTimerType(Qt::PreciseTimer);
    m_holdTimer.setSingleShot(true);
    connect(&m_stepTimer, &QTimer::timeout, this, &TTextFader::step);
    connect(&m_holdTimer, &QTimer::timeout, this, &TTextFader::nextLine);
    setPace(m_pace);
}

void TTextFader::setLines(const QStringList &lines)
{
    m_lines = lines;
    m_line = 0;
    m_step = 0;
    update();
    updateRunning();
}

void TTextFader::setPace(const Pace &pace)
{
    m_pace = pace;
    m_pace.fadeSteps = std::max(1, m_pace.fadeSteps);
    m_stepTimer.setInterval(std::max(0, m_pace.stepIntervalMs));
    m_holdTimer.setInterval(std::max(0, m_pace.holdMs));
}

void TTextFader::setActive(bool active)
{
    m_active = active;
    updateRunning();
}

double TTextFader::opacity() const
{
    return double(m_step) / m_pace.fadeSteps;
}

void TTextFader::updateRunning()
{
    const bool run = m_active && isVisible() && !m_lines.isEmpty();
    if (!run) {
        m_stepTimer.stop();
        m_holdTimer.stop();
        return;
    }
    if (isTicking())
        return;
    if (m_step < m_pace.fadeSteps)
        m_stepTimer.start();
    else
        m_holdTimer.start();
}

void TTextFader::step()
{
    ++m_step;
    update();
    if (m_step >= m_pace.fadeSteps) {
        m_stepTimer.stop();
        m_holdTimer.start();
    }
}

void TTextFader::nextLine()
{
    m_line = (m_line + 1) % int(m_lines.size());
    m_step = 0;
    update();
    Q_EMIT lineChanged(m_line);
    m_stepTimer.start();
}

void TTextFader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateRunning();
}

void TTextFader::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateRunning();
}

void TTextFader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (m_lines.isEmpty())
        return;
    QColor colour = palette().color(QPalette::WindowText);
    colour.setAlphaF(float(opacity()));
    painter.setPen(colour);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, m_lines.at(m_line));
}

} // namespace kelvane
