// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

struct sqlite3;

namespace kelvane {

// LIKE as the reference database's users expect it: '%' any run, '_' any one
// character, letter case ignored for every letter ("élevée" matches
// "ÉLEVÉE"), not only A-Z as SQLite's own LIKE does.
bool likeMatches(QStringView pattern, QStringView text);

// Replaces SQLite's like() (2 and 3 arguments) on this connection.
void registerUnicodeLike(sqlite3 *db);

// Adds kelvane_fold(text) to this connection: text folded by
// foldForMatching, so that a condition compares as the other finders do
// (null stays null).
void registerFoldFunction(sqlite3 *db);

} // namespace kelvane
