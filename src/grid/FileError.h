// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kelvane {

// The reason of a failed file operation in the user's language, from the
// system's error number; fallback is the system's own text.
QString fileErrorText(int errorNumber, const QString &systemText = {});

} // namespace kelvane
