#pragma once

#include <QString>

namespace kelvane {

// The text of a document node in every catalogue tree: title and complement,
// then " ***** [ " link " ] *****" when the document has a link.
QString documentCaption(const QString &title, const QString &complement, const QString &link);

} // namespace kelvane
