// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kelvane {

// Text as every finder of the program compares it: compatibility forms
// replaced by their plain letters (ligatures "ﬁ" → "fi", full-width "ＮＦ" →
// "NF", superscripts "m²" → "m2"), "œ", "æ" and "ß" spelt out ("oe", "ae",
// "ss"), accents dropped and letter case folded: "Œuvre Élevée" → "oeuvre
// elevee". Users type words the way the keyboard allows; documents and PDFs
// hold them the way typography prefers, and both must meet.
QString foldForMatching(const QString &text);

} // namespace kelvane
