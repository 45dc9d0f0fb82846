// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ShowDocument.h"

#include "data/DocumentOpener.h"
#include "widgets/MessageBoxes.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace kelvane {

namespace {

DocumentPreviewer &previewerSlot()
{
    static DocumentPreviewer previewer;
    return previewer;
}

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

void showNoApplication(QWidget *owner, const QString &path)
{
    QMessageBox box(QMessageBox::NoIcon, u"Kelvane"_s, noApplicationText(path), QMessageBox::Close, owner);
    QPushButton *preview = nullptr;
    if (previewerSlot())
        preview = box.addButton(u"Ouvrir dans l'aperçu"_s, QMessageBox::AcceptRole);
    if (preview)
        box.setDefaultButton(preview);
    else
        box.setDefaultButton(QMessageBox::Close);
    box.setEscapeButton(QMessageBox::Close);
    box.exec();
    // The previewer is read again: the window that set it may be gone.
    if (preview && box.clickedButton() == preview && previewerSlot())
        previewerSlot()(path, owner);
}

} // namespace

QString missingDocumentText(const QString &failureMessage, const QString &path)
{
    return failureMessage + u'\n' + shownPath(path);
}

QString noApplicationText(const QString &path)
{
    return u"Le document « %1 » n'a pas pu être ouvert.\n\n"
           "Aucune application n'est associée aux fichiers PDF sur ce poste : installez une visionneuse PDF, "
           "ou ouvrez le document dans l'aperçu de Kelvane."_s.arg(QFileInfo(path).fileName());
}

void setDocumentPreviewer(DocumentPreviewer previewer)
{
    previewerSlot() = std::move(previewer);
}

void showDocument(const QString &path, QWidget *owner, const QString &failureMessage)
{
    // The report may come after the owner is gone (the desktop answers late).
    QPointer<QWidget> guard(owner);
    openDocumentFile(path, [guard, path, failureMessage] {
        // The desktop says only that it failed: a file that is there (and
        // inside the folder) failed for want of an application.
        if (insideDocumentFolder(path) && QFileInfo(path).isFile())
            showNoApplication(guard.data(), path);
        else
            showMessage(guard.data(), missingDocumentText(failureMessage, path));
    });
}

void showDocumentLink(const QString &link, QWidget *owner, const QString &failureMessage)
{
    showDocument(documentPath(link), owner, failureMessage);
}

} // namespace kelvane
