// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace kelvane {

// What is wrong with the document folder (doc/) of referenceFolder for the
// given document links, in words for the user; empty when nothing is. It
// is wrong when it is missing, or when links name files and it holds none of
// them (the folder of another edition, or an empty copy). Cheap: one listing
// of each folder the links name (doc/ alone, as a rule), no file looked at
// one by one.
QString documentFolderProblem(const QString &referenceFolder, const QStringList &links);

} // namespace kelvane
