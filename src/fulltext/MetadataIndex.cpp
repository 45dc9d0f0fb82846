// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/MetadataIndex.h"

#include "fulltext/Stems.h"
#include "fulltext/Words.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace kelvane::fulltext {

namespace {

constexpr std::size_t kFields = 5;
constexpr std::size_t kTitleFields = 2; // the first two: title and reference

// Ordered by text, then stem: the words beginning with a prefix are a range.
bool textBefore(const QString &text, const QString &key)
{
    return text < key;
}

} // namespace

bool MetadataIndex::Matcher::matches(int word) const
{
    return (word >= m_first && word < m_last) || std::binary_search(m_sameStem.begin(), m_sameStem.end(), word);
}

bool MetadataIndex::Matcher::isWhole(int word) const
{
    return (word >= m_exactFirst && word < m_exactLast)
        || std::binary_search(m_sameStem.begin(), m_sameStem.end(), word);
}

MetadataIndex::MetadataIndex(const QList<Document> &documents) : m_documentCount(int(documents.size()))
{
    // Words in the order first met, each typed form cut, folded and stemmed
    // once: the same words come back in many documents.
    struct Entry {
        QString text;
        QString stem;
        std::vector<Posting> postings;
    };
    std::vector<Entry> entries;
    QHash<std::pair<QString, QString>, int> entryOf;
    QHash<QString, std::vector<int>> typedWords;
    std::vector<int> fieldWords;
    m_fieldStart.reserve(std::size_t(m_documentCount) + 1);
    m_references.reserve(std::size_t(m_documentCount));

    auto entriesOf = [&](const QString &typed) -> const std::vector<int> & {
        if (const auto found = typedWords.constFind(typed); found != typedWords.cend())
            return *found;
        std::vector<int> ids;
        const QString stem = frenchStem(typed);
        for (const QString &folded : foldedWords(typed)) {
            const std::pair<QString, QString> key(folded, stem);
            int id = entryOf.value(key, -1);
            if (id < 0) {
                id = int(entries.size());
                entries.push_back({folded, stem, {}});
                entryOf.insert(key, id);
            }
            ids.push_back(id);
        }
        return *typedWords.insert(typed, std::move(ids));
    };

    for (int d = 0; d < m_documentCount; ++d) {
        const Document &document = documents.at(d);
        const std::array<const QString *, kFields> fields{&document.title, &document.reference, &document.complement,
                                                          &document.keywords1, &document.keywords2};
        m_fieldStart.push_back(fieldWords.size());
        for (std::size_t f = 0; f < kFields; ++f) {
            const std::uint8_t field = f < kTitleFields ? InTitleOrReference : InOtherField;
            const QString &text = *fields[f];
            qsizetype spanStart = -1;
            forEachFoldedWord(text, [&](qsizetype start, qsizetype end, const QString &) {
                if (start == spanStart)
                    return false; // the pieces of one word were all taken with its first
                spanStart = start;
                for (const int id : entriesOf(text.mid(start, end - start))) {
                    fieldWords.push_back(id);
                    std::vector<Posting> &list = entries[std::size_t(id)].postings;
                    if (!list.empty() && list.back().document == d)
                        list.back().fields |= field;
                    else
                        list.push_back({d, field});
                }
                return false;
            });
            fieldWords.push_back(-1);
        }
        m_references.emplace_back(foldedWords(document.reference).join(QString()), d);
    }
    m_fieldStart.push_back(fieldWords.size());
    std::sort(m_references.begin(), m_references.end());

    // Sorted, and the documents' fields renumbered to match.
    std::vector<int> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const Entry &x = entries[std::size_t(a)];
        const Entry &y = entries[std::size_t(b)];
        return x.text != y.text ? x.text < y.text : x.stem < y.stem;
    });
    std::vector<int> renumbered(entries.size());
    m_words.reserve(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        Entry &entry = entries[std::size_t(order[i])];
        renumbered[std::size_t(order[i])] = int(i);
        if (!entry.stem.isEmpty())
            m_stemWords[entry.stem].push_back(int(i));
        m_words.push_back({std::move(entry.text), std::move(entry.stem), std::move(entry.postings)});
    }
    for (int &id : fieldWords)
        if (id >= 0)
            id = renumbered[std::size_t(id)];
    m_fieldWords = std::move(fieldWords);
}

MetadataIndex::Matcher MetadataIndex::matcher(const QueryWord &word) const
{
    Matcher matcher;
    const auto begin = m_words.begin();
    auto first = std::lower_bound(begin, m_words.end(), word.folded,
                                  [](const Word &w, const QString &key) { return textBefore(w.text, key); });
    auto exactLast = first;
    while (exactLast != m_words.end() && exactLast->text == word.folded)
        ++exactLast;
    auto last = exactLast;
    while (last != m_words.end() && last->text.startsWith(word.folded))
        ++last;
    matcher.m_first = int(first - begin);
    matcher.m_last = int(last - begin);
    matcher.m_exactFirst = matcher.m_first;
    matcher.m_exactLast = int(exactLast - begin);
    if (!word.stem.isEmpty())
        matcher.m_sameStem = m_stemWords.value(word.stem); // pushed in order: sorted
    return matcher;
}

void MetadataIndex::mark(const Matcher &word, std::vector<std::uint8_t> &marks) const
{
    for (int w = word.m_first; w < word.m_last; ++w) {
        const std::uint8_t whole = w < word.m_exactLast ? 2 : 0; // shifts In… to Whole…
        for (const Posting &posting : m_words[std::size_t(w)].postings)
            marks[std::size_t(posting.document)] |= std::uint8_t(posting.fields | (posting.fields << whole));
    }
    for (const int w : word.m_sameStem)
        for (const Posting &posting : m_words[std::size_t(w)].postings)
            marks[std::size_t(posting.document)] |= std::uint8_t(posting.fields | (posting.fields << 2));
}

void MetadataIndex::markPrefix(const QString &prefix, std::vector<std::uint8_t> &marks) const
{
    auto it = std::lower_bound(m_words.begin(), m_words.end(), prefix,
                               [](const Word &word, const QString &key) { return textBefore(word.text, key); });
    for (; it != m_words.end() && it->text.startsWith(prefix); ++it)
        for (const Posting &posting : it->postings)
            marks[std::size_t(posting.document)] |= posting.fields;
}

void MetadataIndex::markReference(const QString &compact, std::vector<std::uint8_t> &marks) const
{
    if (compact.isEmpty())
        return;
    auto it = std::lower_bound(m_references.begin(), m_references.end(), compact,
                               [](const std::pair<QString, int> &reference, const QString &key) {
                                   return reference.first < key;
                               });
    for (; it != m_references.end() && it->first.startsWith(compact); ++it)
        marks[std::size_t(it->second)] |=
            it->first.size() == compact.size() ? InTitleOrReference | WholeInTitleOrReference : InTitleOrReference;
}

std::uint8_t MetadataIndex::sequenceFields(int document, const std::vector<const Matcher *> &words) const
{
    if (words.empty() || document < 0 || document >= m_documentCount)
        return 0;
    std::uint8_t found = 0;
    std::size_t field = 0;
    const std::size_t end = m_fieldStart[std::size_t(document) + 1];
    for (std::size_t start = m_fieldStart[std::size_t(document)]; start < end; ++field) {
        std::size_t stop = start;
        while (m_fieldWords[stop] >= 0)
            ++stop;
        const std::uint8_t place = field < kTitleFields ? InTitleOrReference : InOtherField;
        for (std::size_t i = start; !(found & place) && i + words.size() <= stop; ++i) {
            std::size_t k = 0;
            while (k < words.size() && words[k]->matches(m_fieldWords[i + k]))
                ++k;
            if (k == words.size())
                found |= place;
        }
        start = stop + 1;
    }
    return found;
}

} // namespace kelvane::fulltext
