// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kelvane {

// The reference folder of the last run that opened its database, kept in the
// application's settings (the organisation and application names must be set).
QString rememberedReferenceFolder();
void rememberReferenceFolder(const QString &folder);

} // namespace kelvane
