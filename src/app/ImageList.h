#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>

namespace kelvane {

// The nine 16 x 16 pictures a catalogue tree draws its nodes with.
class TImageList : public QObject {
    Q_OBJECT
public:
    TImageList(const QString &name, bool masked, QObject *parent);

    const QList<QPixmap> &images() const { return m_images; }
    // Drawn through a transparency mask (otherwise on the tree's background).
    bool masked() const { return m_masked; }

private:
    QList<QPixmap> m_images;
    bool m_masked;
};

} // namespace kelvane
