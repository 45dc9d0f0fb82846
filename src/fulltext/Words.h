#pragma once

#include <QString>
#include <QStringList>

// Words as the quick search sees them: runs of letters and digits, compared
// without accents and without regard to case. The text index folds words
// the same way (unicode61 with diacritics removed).
namespace kelvane::fulltext {

// The folded words of text, in order ("Béton armé, NF-P 18" → béton→"beton",
// "arme", "nf", "p", "18").
QStringList foldedWords(const QString &text);

// The folded words of a query, each once, in order; empty for a blank query.
QStringList queryWords(const QString &query);

// A few words of text around the first word that begins with one of words
// (folded words), "…" marking cut ends; empty when no word of text does.
QString passageAround(const QString &text, const QStringList &words);

} // namespace kelvane::fulltext
