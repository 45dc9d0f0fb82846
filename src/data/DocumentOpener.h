// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DesktopLauncher.h"

#include <QString>

#include <functional>
#include <memory>

namespace kelvane {

// A file of the document folder: "." sep "doc" sep name, relative to the
// working directory at the moment of opening.
QString documentFolderPath(const QString &fileName);

// The file of a document link: the folder path of link + ".pdf", by plain
// concatenation (nothing trimmed, escaped or checked).
QString documentPath(const QString &link);

// The launcher every document opening goes through (the platform one until
// another is installed). Installing nullptr puts the platform one back.
DesktopLauncher &desktopLauncher();
void setDesktopLauncher(std::unique_ptr<DesktopLauncher> launcher);

// Whether path names something under the document folder: it begins with
// the folder's path, and what follows is relative and never climbs above
// the folder through "..".
bool insideDocumentFolder(const QString &path);

// Told of every file inside the document folder handed to the desktop, on
// the caller's thread (the user's recent documents); null for none.
void setDocumentOpeningObserver(std::function<void(const QString &path)> observer);

// Hands the file to the desktop; onFailure runs if the path leaves the
// document folder or the desktop reports failure.
void openDocumentFile(const QString &path, std::function<void()> onFailure);

} // namespace kelvane
