// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;

namespace kelvane {

// Makes the toolkit's own texts French (standard buttons, the save dialog,
// its overwrite question), from Qt's translations installed with the
// system. Returns false when they cannot be found: the program then runs
// with those texts in English.
bool installTranslations(QCoreApplication &app);

} // namespace kelvane
