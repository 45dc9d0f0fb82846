// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fulltext/MetadataIndex.h"

#include <algorithm>
#include <cstdint>

// The quick search's order, all of it here. A document found scores, for
// each term of the query (a word, words joined by hyphens or dots, a phrase
// in quotes):
//   - by the best place that holds it: title or reference 30, complement or
//     keywords 20, text of the PDF 10;
//   - 5 more there when it is a whole word or a form of the same French
//     word ("eurocode 2" → "2"), not only the beginning of one ("2015");
//   - a term of several words scores each of them; a reference typed
//     without its spaces ("nfen1992") scores as its words found in the
//     reference;
//   - 15 more when the query's words follow each other, in order, in the
//     title or the reference: a phrase found there comes before the same
//     words scattered.
// Higher scores first; at equal scores, the document whose words were found
// on fewer pages apart in its PDF; then the database's order.
namespace kelvane::fulltext::ranking {

constexpr int kTitleOrReference = 30;
constexpr int kOtherField = 20;
constexpr int kText = 10;
constexpr int kWholeWord = 5;
constexpr int kPhraseInTitle = 15;

// One word: marks are its MetadataField bits for the document; textPage and
// wholeTextPage the first pages of the PDF holding a word that it begins,
// and the word itself or a form of it (0: none).
constexpr int wordPoints(std::uint8_t marks, int textPage, int wholeTextPage)
{
    int points = 0;
    auto place = [&points](bool found, bool whole, int base) {
        if (found)
            points = std::max(points, base + (whole ? kWholeWord : 0));
    };
    place(marks & InTitleOrReference, marks & WholeInTitleOrReference, kTitleOrReference);
    place(marks & InOtherField, marks & WholeInOtherField, kOtherField);
    place(textPage > 0 || wholeTextPage > 0, wholeTextPage > 0, kText);
    return points;
}

// A reference that begins with the words of a term run together.
constexpr int referencePoints(int words, bool wholeReference)
{
    return words * (kTitleOrReference + (wholeReference ? kWholeWord : 0));
}

// A phrase: fields are the MetadataField places where its words follow each
// other; inText, whether a page of the PDF holds them so. Its words count as
// whole words.
constexpr int phrasePoints(int words, std::uint8_t fields, bool inText)
{
    const int base = (fields & InTitleOrReference) ? kTitleOrReference
        : (fields & InOtherField)                  ? kOtherField
        : inText                                   ? kText
                                                   : 0;
    if (base == 0)
        return 0;
    return words * (base + kWholeWord) + ((fields & InTitleOrReference) ? kPhraseInTitle : 0);
}

// Whether a document of (score, pages apart) comes before another; the
// sort is stable, which keeps the database's order at equal ranks.
constexpr bool ranksBefore(int score, int pagesApart, int otherScore, int otherPagesApart)
{
    return score != otherScore ? score > otherScore : pagesApart < otherPagesApart;
}

} // namespace kelvane::fulltext::ranking
