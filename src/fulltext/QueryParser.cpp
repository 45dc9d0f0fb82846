// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/QueryParser.h"

#include "fulltext/Stems.h"
#include "fulltext/Words.h"

namespace kelvane::fulltext {

namespace {

// Builds one term from the text of one piece; each folded word carries the stem of the whole typed
// span it came from, and the folded words are also run together into the term's compact form.
QueryTerm termOf(const QString &text, bool quoted)
{
    QueryTerm term;
    qsizetype spanStart = -1;
    QString stem;
    forEachFoldedWord(text, [&](qsizetype start, qsizetype end, const QString &folded) {
        const QString typed = text.mid(start, end - start);
        // A typed span can yield several folded pieces with the same start; the stem is taken once
        // per span, from the typed text rather than the folded piece.
        if (start != spanStart) { // the pieces of one word share it
            spanStart = start;
            stem = frenchStem(typed);
        }
        term.words.append({folded, stem, typed});
        term.compact += folded;
        return false;
    });
    // One word in quotes is that word: there is no order to keep.
    term.phrase = quoted && term.words.size() > 1;
    // A phrase keeps no compact form, so it is not matched as a reference.
    if (term.phrase)
        term.compact.clear();
    return term;
}

// Collects one member of every word of every term, in first-seen order, dropping empty values and
// repeats: required terms "béton" and "bétons" give stems ["beton"] but folded words ["beton",
// "betons"].
QStringList unique(const QList<QueryTerm> &terms, QString QueryWord::*member)
{
    QStringList list;
    for (const QueryTerm &term : terms)
        for (const QueryWord &word : term.words)
            if (!(word.*member).isEmpty() && !list.contains(word.*member))
                list.append(word.*member);
    return list;
}

} // namespace

QStringList ParsedQuery::words() const
{
    return unique(required, &QueryWord::folded);
}

QStringList ParsedQuery::stems() const
{
    return unique(required, &QueryWord::stem);
}

// One left-to-right scan: skip spaces, note a leading '-', then read either a quoted piece or a
// bare one up to a space or a quote.
ParsedQuery QueryParser::parse(const QString &query)
{
    ParsedQuery parsed;
    const qsizetype size = query.size();
    qsizetype i = 0;
    while (i < size) {
        while (i < size && query.at(i).isSpace())
            ++i;
        if (i >= size)
            break;
        // A '-' followed by a space or ending the query does not exclude; it is then read as a
        // bare piece "-", which has no words and is dropped.
        const bool excluded = query.at(i) == u'-' && i + 1 < size && !query.at(i + 1).isSpace();
        if (excluded)
            ++i;
        const bool quoted = query.at(i) == u'"';
        qsizetype end;
        QString text;
        if (quoted) {
            // For `"a b" c`, i is 0, end is 4, text is "a b" and the scan resumes at 5.
            end = query.indexOf(u'"', i + 1);
            if (end < 0)
                end = size; // left open: closed at the end
            text = query.mid(i + 1, end - i - 1);
            // For an unclosed quote end is size, so i becomes size + 1 and the loop ends.
            i = end + 1;
        } else {
            end = i;
            // A bare piece stops at a quote, so `abc"def"` gives the bare "abc" and then the
            // quoted "def".
            while (end < size && !query.at(end).isSpace() && query.at(end) != u'"')
                ++end;
            text = query.mid(i, end - i);
            i = end;
        }
        QueryTerm term = termOf(text, quoted);
        // Pieces with no letters or digits give no words and are dropped, which keeps every term's
        // word list non-empty.
        if (term.words.isEmpty())
            continue;
        (excluded ? parsed.excluded : parsed.required).append(std::move(term));
    }
    return parsed;
}

} // namespace kelvane::fulltext
