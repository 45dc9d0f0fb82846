#include "fulltext/Words.h"

#include "data/Folding.h"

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

QString fold(const QString &word)
{
    return foldForMatching(word);
}

// Calls found(start, end) for each run of word characters of text; stops
// when it returns true.
template<typename Found>
void forEachWord(const QString &text, Found found)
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
            return;
    }
}

} // namespace

QStringList foldedWords(const QString &text)
{
    QStringList words;
    forEachWord(text, [&](qsizetype start, qsizetype end) {
        QString word = fold(text.mid(start, end - start));
        if (!word.isEmpty())
            words.append(std::move(word));
        return false;
    });
    return words;
}

QStringList queryWords(const QString &query)
{
    QStringList words = foldedWords(query);
    words.removeDuplicates();
    return words;
}

QString passageAround(const QString &text, const QStringList &words)
{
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
            const QString word = fold(text.mid(start, end - start));
            for (const QString &wanted : words)
                if (word.startsWith(wanted))
                    match = qsizetype(spans.size()) - 1;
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
