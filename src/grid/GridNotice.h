// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QTimer>

namespace kelvane {

// A line of text along the bottom of its parent for a few seconds, over what
// is there: the end of a background task, told where the user was looking
// without taking the focus or asking for a click.
class GridNotice : public QLabel {
    Q_OBJECT
public:
    static constexpr int kShownMs = 5000;

    explicit GridNotice(QWidget *parent);

    void showNotice(const QString &text, int shownMs = kShownMs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QTimer m_hide;
};

// "Export terminé : 1 234 lignes dans fichier.csv", the count grouped as
// French writes it.
QString exportDoneText(int rows, const QString &path);

} // namespace kelvane
