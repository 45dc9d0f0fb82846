// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Words as the quick search sees them: runs of letters and digits, compared
// folded (kelvane::foldForMatching: no accents, no capitals, ligatures and
// other compatibility forms spelt out). The text index cuts and folds the
// words of the PDFs with these same functions.
namespace kelvane::fulltext {

// The folded words of text, in order ("Béton armé, NF-P 18" → béton→"beton",
// "arme", "nf", "p", "18"; "coefﬁcient" → "coefficient").
QStringList foldedWords(const QString &text);

// The folded words a query looks for (QueryParser.h: its excluded words
// left out), each once, in order; empty for a blank query.
QStringList queryWords(const QString &query);

// Calls found(start, end, word) for each folded word of text in order, with
// the span [start, end) of text it comes from, until found returns true.
// A word whose folding holds a character that is not a letter or a digit
// ("½" → "1⁄2") gives its pieces, each with the span of the whole.
void forEachFoldedWord(const QString &text,
                       const std::function<bool(qsizetype start, qsizetype end, const QString &word)> &found);

// Calls found(start, end) for each run of letters and digits of text (a
// word before folding) until found returns true.
void forEachWordSpan(QStringView text, const std::function<bool(qsizetype start, qsizetype end)> &found);

// A few words of text around the first word that begins with one of words
// (folded words) or has one of stems as its French stem (Stems.h), "…"
// marking cut ends; empty when no word of text does.
QString passageAround(const QString &text, const QStringList &words, const QStringList &stems = {});

} // namespace kelvane::fulltext
