// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kelvane {

// Path of a helper program (the database reader, the PDF text extractor,
// the page drawer): beside the running program, as in the build tree; else
// in ../libexec/kelvane from its folder, as installed under any prefix.
QString helperExecutablePath(const QString &name);

} // namespace kelvane
