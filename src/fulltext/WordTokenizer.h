#pragma once

#include "data/Sqlite.h"

namespace kelvane::fulltext {

// Makes the tokenizer kelvane_words known to the FTS5 of this connection:
// the pages' words cut and folded as the quick search cuts and folds its
// query, so that ligatures, "œ" and compatibility forms find their words
// (SQLite's own unicode61 keeps them as they are). False when this SQLite
// has no FTS5.
bool registerWordTokenizer(sqlite3 *db);

} // namespace kelvane::fulltext
