// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace kelvane::fulltext {

// The French stem of one word of text (a run of letters and digits as
// Words.h cuts them), folded as the quick search folds words: "Bétons" and
// "béton" → "beton", "superficielles" → "superficiel". Snowball's French
// stemmer reads the word lower-cased, its compatibility forms replaced and
// "œ", "æ" spelt out, but with its accents, which its rules rely on; the
// accents are dropped from the stem only. Empty for a word without a letter,
// for one whose folding falls into several words ("½") and for one too long
// to be a word.
QString frenchStem(QStringView word);

} // namespace kelvane::fulltext
