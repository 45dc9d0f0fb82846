#pragma once

#include <QStringView>

namespace kelvane {

// Identifiers (table and column names) compare as the engine compares them:
// letters of ASCII without regard to case, every other character exactly.
bool sameIdentifier(QStringView a, QStringView b);

} // namespace kelvane
