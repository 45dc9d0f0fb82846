#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace kelvane {

class Dataset;

// The text of a document node in every catalogue tree: title and complement,
// then " ***** [ " link " ] *****" when the document has a link. Written in
// UTF-8 into caption, whose storage serves again for the next document; link
// is the document's link as read from the same record.
void documentCaption(QByteArray &caption, const Dataset &document, int title, int complement, QByteArrayView link);

} // namespace kelvane
