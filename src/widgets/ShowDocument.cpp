#include "widgets/ShowDocument.h"

#include "data/DocumentOpener.h"
#include "widgets/MessageBoxes.h"

#include <QPointer>
#include <QWidget>

namespace kelvane {

void showDocument(const QString &path, QWidget *owner, const QString &failureMessage)
{
    // The report may come after the owner is gone (the desktop answers late).
    QPointer<QWidget> guard(owner);
    openDocumentFile(path, [guard, failureMessage] { showMessage(guard.data(), failureMessage); });
}

void showDocumentLink(const QString &link, QWidget *owner, const QString &failureMessage)
{
    showDocument(documentPath(link), owner, failureMessage);
}

} // namespace kelvane
