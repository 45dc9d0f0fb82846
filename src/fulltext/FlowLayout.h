// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLayout>
#include <QList>

namespace kelvane {

// Widgets laid left to right, going on to a new line when the width runs
// out or where asked, each line as high as its tallest item and the others
// centred in it: the facet values, whose number and length depend on the
// results.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr);
    ~FlowLayout() override;

    // The next item added begins a line.
    void breakLine() { m_breakNext = true; }
    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in rect (only measures when place is false); the
    // height used.
    int arrange(const QRect &rect, bool place) const;

    QList<QLayoutItem *> m_items;
    QList<bool> m_breaks; // per item: it begins a line
    bool m_breakNext = false;
};

} // namespace kelvane
