// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/Words.h"

#include "data/Folding.h"
#include "fulltext/QueryParser.h"
#include "fulltext/Stems.h"

#include <algorithm>
#include <vector>

namespace kelvane::fulltext {

namespace {

constexpr int kWordsBefore = 6;
constexpr int kWordsAfter = 14;

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// Calls found(start, end) for each run of word characters of text; stops
// when it returns true.
template<typename Found>
bool forEachWord(QStringView text, Found found)
{
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        while (i < size && !isWordChar(text.at(i)))
            ++i;
        const qsizetype start = i;
        while (i < size && isWordChar(text.at(i)))
            ++i;
        if (i > start && found(start, i))
            return true;
    }
    return false;
}

// foldForMatching for the letters of Latin scripts: folded one by one, as
// decomposition and case folding work letter by letter, from a table made
// once, instead of decomposing every word of every page again. Other
// words go the long way.
constexpr char16_t kTabled = 0x250;

QString folded(const QString &word)
{
    static const std::vector<QString> table = [] {
        std::vector<QString> folds(kTabled);
        for (char16_t c = 0; c < kTabled; ++c)
            folds[c] = foldForMatching(QString(QChar(c)));
        return folds;
    }();
    bool ascii = true;
    for (const QChar c : word) {
        if (c.unicode() >= kTabled)
            return foldForMatching(word);
        ascii = ascii && c.unicode() < 0x80;
    }
    if (ascii)
        return foldForMatching(word); // already quick, and shares a word without capitals
    QString out;
    out.reserve(word.size() + 2);
    for (const QChar c : word)
        out.append(table[c.unicode()]);
    return out;
}

// Calls found(folded) for each folded word of one word of text, so that a
// folded word never holds a separator: cutting it again gives it back whole,
// which the index needs, as it cuts the query words once more.
template<typename Found>
bool forEachFoldOf(const QString &word, Found found)
{
    const QString fold = folded(word);
    if (std::all_of(fold.cbegin(), fold.cend(), isWordChar))
        return !fold.isEmpty() && found(fold);
    return forEachWord(fold, [&](qsizetype start, qsizetype end) { return found(fold.mid(start, end - start)); });
}

} // namespace

void forEachFoldedWord(const QString &text,
                       const std::function<bool(qsizetype start, qsizetype end, const QString &word)> &found)
{
    forEachWord(text, [&](qsizetype start, qsizetype end) {
        return forEachFoldOf(text.mid(start, end - start),
                             [&](const QString &word) { return found(start, end, word); });
    });
}

void forEachWordSpan(QStringView text, const std::function<bool(qsizetype start, qsizetype end)> &found)
{
    forEachWord(text, found);
}

QStringList foldedWords(const QString &text)
{
    QStringList words;
    forEachWord(text, [&](qsizetype start, qsizetype end) {
        return forEachFoldOf(text.mid(start, end - start), [&](const QString &word) {
            words.append(word);
            return false;
        });
    });
    return words;
}

QStringList queryWords(const QString &query)
{
    return QueryParser::parse(query).words();
}

QString passageAround(const QString &text, const QStringList &words, const QStringList &stems)
{
    // Stemming every word of a page would cost more than the rest: only a
    // word that begins as a stem does is stemmed (a stem is, nearly always,
    // the beginning of its words).
    auto sameStem = [&stems](const QString &folded, QStringView typed) {
        const bool likely = std::any_of(stems.cbegin(), stems.cend(), [&folded](const QString &stem) {
            return folded.startsWith(QStringView(stem).left(3));
        });
        return likely && stems.contains(frenchStem(typed));
    };
    std::vector<std::pair<qsizetype, qsizetype>> spans; // every word up to kWordsAfter past the match
    qsizetype match = -1;
    bool cut = false; // words remain after the last span
    forEachWord(text, [&](qsizetype start, qsizetype end) {
        if (match >= 0 && qsizetype(spans.size()) > match + kWordsAfter) {
            cut = true;
            return true;
        }
        spans.emplace_back(start, end);
        if (match < 0) {
            const QString typed = text.mid(start, end - start);
            forEachFoldOf(typed, [&](const QString &word) {
                const bool begun = std::any_of(words.cbegin(), words.cend(),
                                               [&word](const QString &wanted) { return word.startsWith(wanted); })
                    || (!stems.isEmpty() && sameStem(word, typed));
                if (begun)
                    match = qsizetype(spans.size()) - 1;
                return begun;
            });
        }
        return false;
    });
    if (match < 0)
        return {};
    const qsizetype first = std::max<qsizetype>(0, match - kWordsBefore);
    const qsizetype from = first == 0 ? 0 : spans[std::size_t(first)].first;
    const qsizetype to = cut ? spans.back().second : text.size();
    QString passage = text.mid(from, to - from).simplified();
    if (from > 0)
        passage.prepend(u'…');
    if (cut)
        passage.append(u'…');
    return passage;
}

} // namespace kelvane::fulltext
