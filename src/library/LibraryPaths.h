// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kelvane::library {

// The user's own files about the references: $XDG_DATA_HOME/kelvane (never
// beside the database, which may sit on a read-only share).
QString libraryRoot();

// The folder of one reference folder's files: the root, "references", then
// 32 hex digits of the SHA-256 of the folder's canonical path, so that two
// references never share a memory and a path never becomes a file name.
QString referenceStore(const QString &referenceFolder);

} // namespace kelvane::library
