// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace kelvane {

// A strip that shows its lines one at a time, centred, each fading in and
// then held, cycling without end. One step timer runs during a fade; during
// the hold only a single-shot timer is pending, so nothing runs between.
class TTextFader : public QWidget {
    Q_OBJECT
public:
    struct Pace {
        int fadeSteps = 25;     // steps from transparent to opaque
        int stepIntervalMs = 30;
        int holdMs = 2000;      // full-opacity time before the next line
    };

    explicit TTextFader(QWidget *parent = nullptr);

    void setLines(const QStringList &lines);
    const QStringList &lines() const { return m_lines; }
    void setPace(const Pace &pace);
    const Pace &pace() const { return m_pace; }

    // Runs while active and shown.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    int currentLine() const { return m_line; }
    // 0 (transparent) to 1 (opaque): how far the current line has faded in.
    double opacity() const;
    // True while a timer of the strip is pending.
    bool isTicking() const { return m_stepTimer.isActive() || m_holdTimer.isActive(); }

Q_SIGNALS:
    void lineChanged(int line);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void step();
    void nextLine();
    void updateRunning();

    QStringList m_lines;
    Pace m_pace;
    bool m_active = true;
    int m_line = 0;
    int m_step = 0;
    QTimer m_stepTimer;
    QTimer m_holdTimer;
};

} // namespace kelvane
