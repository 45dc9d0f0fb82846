// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QIODevice;

namespace kelvane {

// kelvane-query changes: records this opening of the reference of the
// working directory as the program does, then writes the documents that
// changed between the last two different versions seen, one UTF-8 line
// each: "CodeDoc;Réfdoc;IntituléDoc;changement". Nothing on a first
// opening. Damaged records set aside are told on errors, with success.
int changesCommand(QIODevice &output, QIODevice &errors);

// The same on the process's standard streams.
[[noreturn]] void changesCommand();

} // namespace kelvane
