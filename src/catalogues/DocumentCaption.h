#pragma once

#include <QString>

namespace kelvane {

class Dataset;

// The text of a document node in every catalogue tree: title and complement,
// then " ***** [ " link " ] *****" when the document has a link. Written
// into caption, whose storage serves again for the next document; link is
// the document's link as read from the same record.
void documentCaption(QString &caption, const Dataset &document, int title, int complement, const QString &link);

} // namespace kelvane
