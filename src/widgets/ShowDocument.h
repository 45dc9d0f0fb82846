// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace kelvane {

// Opens a file with the desktop's default application. If the file is not
// there (or the link leaves the document folder), shows the caller's
// message with, on a second line, the path looked for; if the file is there
// but the desktop has nothing to open it with, says so, names the file and
// offers the program's own preview.
void showDocument(const QString &path, QWidget *owner, const QString &failureMessage);

// The same for the file of a document link.
void showDocumentLink(const QString &link, QWidget *owner, const QString &failureMessage);

// What shows a PDF inside the program (the window installs it: the preview
// lives in a page above this library). Without one, the box offers nothing.
using DocumentPreviewer = std::function<void(const QString &path, QWidget *owner)>;
void setDocumentPreviewer(DocumentPreviewer previewer);

// The texts of the two failure boxes.
QString missingDocumentText(const QString &failureMessage, const QString &path);
QString noApplicationText(const QString &path);

} // namespace kelvane
