#include "ImageList.h"

using namespace Qt::StringLiterals;

namespace kelvane {

TImageList::TImageList(const QString &name, bool masked, QObject *parent) : QObject(parent), m_masked(masked)
{
    setObjectName(name);
    for (int i = 0; i < 9; ++i)
        m_images.append(QPixmap(u":/art/tree-%1.png"_s.arg(i)));
}

} // namespace kelvane
