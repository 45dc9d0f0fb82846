// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QList>
#include <QObject>

namespace kelvane {

// The nine 16 x 16 pictures a catalogue tree draws its nodes with, drawn
// from their vectors at the size and pixel ratio asked.
class TImageList : public QObject {
    Q_OBJECT
public:
    TImageList(const QString &name, bool masked, QObject *parent);

    const QList<QIcon> &images() const { return m_images; }
    // Drawn through a transparency mask; otherwise each picture is drawn
    // whole, on its own opaque white background.
    bool masked() const { return m_masked; }

private:
    QList<QIcon> m_images;
    bool m_masked;
};

} // namespace kelvane
