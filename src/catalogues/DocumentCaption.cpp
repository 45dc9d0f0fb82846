#include "DocumentCaption.h"

#include "Dataset.h"

using namespace Qt::StringLiterals;

namespace kelvane {

void documentCaption(QString &caption, const Dataset &document, int title, int complement, const QString &link)
{
    caption.resize(0);
    document.appendString(title, caption);
    document.appendString(complement, caption);
    if (!link.isEmpty())
        caption += u" ***** [ "_s + link + u" ] *****"_s;
}

} // namespace kelvane
