#include "DocumentCaption.h"

#include "Dataset.h"

namespace kelvane {

void documentCaption(QByteArray &caption, const Dataset &document, int title, int complement, QByteArrayView link)
{
    caption.resize(0);
    document.appendUtf8(title, caption);
    document.appendUtf8(complement, caption);
    if (!link.isEmpty()) {
        caption += " ***** [ ";
        caption += link;
        caption += " ] *****";
    }
}

} // namespace kelvane
