// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Sqlite.h"

namespace kelvane::fulltext {

// Makes the tokenizers known to the FTS5 of this connection: kelvane_words,
// the pages' words cut and folded as the quick search cuts and folds its
// query, so that ligatures, "œ" and compatibility forms find their words
// (SQLite's own unicode61 keeps them as they are); and kelvane_stems, their
// French stems (Stems.h) instead. False when this SQLite has no FTS5.
bool registerWordTokenizer(sqlite3 *db);

} // namespace kelvane::fulltext
