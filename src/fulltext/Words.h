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

} // namespace kelvane::fulltext
