// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kelvane::fulltext {

// An SQLite result code (primary or extended) in French, for messages shown
// to the user: SQLite's own text is English and says nothing useful there.
QString sqliteErrorText(int code);

// True for the codes that mean the index file itself is damaged (not merely
// busy, locked or out of reach): only those justify throwing it away.
bool isDamage(int code);

} // namespace kelvane::fulltext
