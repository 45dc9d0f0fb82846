#include "DocumentCaption.h"

using namespace Qt::StringLiterals;

namespace kelvane {

QString documentCaption(const QString &title, const QString &complement, const QString &link)
{
    QString caption = title + complement;
    if (!link.isEmpty())
        caption += u" ***** [ "_s + link + u" ] *****"_s;
    return caption;
}

} // namespace kelvane
