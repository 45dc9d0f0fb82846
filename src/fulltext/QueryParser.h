// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kelvane::fulltext {

// One word of a query.
struct QueryWord {
    QString folded; // as Words.h folds it: "betons"
    QString stem;   // its French stem (Stems.h), empty when it has none: "beton"
    QString typed;  // the word as typed, which the index's stem tokenizer stems again: "bétons"

    friend bool operator==(const QueryWord &, const QueryWord &) = default;
};

// What a document must (or must not) hold for one piece of a query.
struct QueryTerm {
    QList<QueryWord> words; // in the order typed, never empty
    // Written in double quotes: the words follow each other, in this order,
    // in one field or on one page. Otherwise each word is found on its own.
    bool phrase = false;
    // The words run together ("NF EN 1992" → "nfen1992"), which a reference
    // begins with when it holds the term with other spaces or separators.
    QString compact;

    friend bool operator==(const QueryTerm &, const QueryTerm &) = default;
};

struct ParsedQuery {
    QList<QueryTerm> required;
    QList<QueryTerm> excluded;

    // Nothing to look for: a query of exclusions alone finds nothing.
    bool findsNothing() const { return required.isEmpty(); }
    // The folded words of the required terms, each once, in order (what a
    // preview marks).
    QStringList words() const;
    // Their stems, each once, in order.
    QStringList stems() const;
};

// The quick search's query syntax, the same in the window and in
// kelvane-query find:
//   béton armé        every word, anywhere, each as the beginning of a word
//                     or a form of the same French word
//   "béton armé"      the words following each other, in this order
//   -acier  -"a b"    no document holding it
//   NA5113  dtrb1.3   also the beginning of a reference, spaces and
//                     separators ignored ("NA 5113", "DTR B 1.3")
// Words are separated by spaces; a '-' excludes only at the start of a
// word ("NF-EN" is two words); a quote left open runs to the end of the
// query; a piece without letters or digits is ignored.
class QueryParser {
public:
    static ParsedQuery parse(const QString &query);
};

} // namespace kelvane::fulltext
