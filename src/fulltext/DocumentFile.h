// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kelvane::fulltext {

// The file of a document link, relative to the reference folder: "doc/" +
// link + ".pdf", backslashes read as folder separators. Empty when the link
// is empty, absolute, or would leave the folder doc ("..").
QString documentFileOf(const QString &link);

} // namespace kelvane::fulltext
