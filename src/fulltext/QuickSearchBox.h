// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QTimer>

namespace kelvane {

// The quick-search box of the header band: asks for a search a short
// pause after the user stops typing, and shows the text index's progress
// as a thin bar along its bottom edge (the full text as its tooltip).
// Escape empties it, and on an empty box asks to leave the search; Down
// asks for the list.
class QuickSearchBox : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kPauseMs = 150;

    explicit QuickSearchBox(QWidget *parent = nullptr);

    // done of total files indexed; total 0 hides the bar.
    void setProgress(int done, int total);

Q_SIGNALS:
    // The text to search, once typing paused (also for an emptied box).
    void searchRequested(const QString &text);
    // Escape on an empty box.
    void leaveRequested();
    // Down: the user goes on to the results.
    void listRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_pause;
    int m_done = 0;
    int m_total = 0;
};

} // namespace kelvane
