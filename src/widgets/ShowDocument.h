#pragma once

#include <QString>

class QWidget;

namespace kelvane {

// Opens a file with the desktop's default application; if the desktop
// reports failure, shows the caller's message in a box owned by owner.
void showDocument(const QString &path, QWidget *owner, const QString &failureMessage);

// The same for the file of a document link.
void showDocumentLink(const QString &link, QWidget *owner, const QString &failureMessage);

} // namespace kelvane
