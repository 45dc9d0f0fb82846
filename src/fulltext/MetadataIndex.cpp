// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/MetadataIndex.h"

#include "fulltext/Stems.h"
#include "fulltext/Words.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <utility>

namespace kelvane::fulltext {

namespace {

constexpr std::size_t kFields = 5;
// Fields 0 and 1 count as InTitleOrReference, the rest as InOtherField.
constexpr std::size_t kTitleFields = 2; // the first two: title and reference

// Ordered by text, then stem: the words beginning with a prefix are a range.
bool textBefore(const QString &text, const QString &key)
{
    // Compares text only. m_words is sorted by text first, so lower_bound with this finds the
    // first word at or after a prefix.
    return text < key;
}

} // namespace

bool MetadataIndex::Matcher::matches(int word) const
{
    // Prefix range or same stem. For a query "port", the stored words "port" and "portes" match by
    // range, and any word sharing its stem matches through the list.
    return (word >= m_first && word < m_last) || std::binary_search(m_sameStem.begin(), m_sameStem.end(), word);
}

bool MetadataIndex::Matcher::isWhole(int word) const
{
    // A whole match is the exact text (any stem) or a shared stem, never a longer word that only
    // begins with it.
    return (word >= m_exactFirst && word < m_exactLast)
        || std::binary_search(m_sameStem.begin(), m_sameStem.end(), word);
}

MetadataIndex::MetadataIndex(const DocumentList &documents) : m_documentCount(int(documents.size()))
{
    // Words in the order first met, each typed form cut, folded and stemmed
    // once: the same words come back in many documents.
    struct Entry {
        QString text;
        QString stem;
    };
    // Distinct (folded text, stem) pairs in first-met order; entryOf gives a pair's id, and
    // typedWords caches each typed form's ids.
    std::vector<Entry> entries;
    QHash<std::pair<QString, QString>, int> entryOf;
    QHash<QString, std::vector<int>> typedWords;
    std::vector<int> fieldWords;
    m_fieldStart.reserve(std::size_t(m_documentCount) + 1);
    m_references.reserve(std::size_t(m_documentCount));

    // One typed word may fold into several words. Each is paired with the typed word's single
    // stem.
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
                entries.push_back({folded, stem});
                entryOf.insert(key, id);
            }
            ids.push_back(id);
        }
        return *typedWords.insert(typed, std::move(ids));
    };

    constexpr std::array<DocumentList::Field, kFields> order{DocumentList::Title, DocumentList::Reference,
                                                             DocumentList::Complement, DocumentList::Keywords1,
                                                             DocumentList::Keywords2};
    for (int d = 0; d < m_documentCount; ++d) {
        m_fieldStart.push_back(std::uint32_t(fieldWords.size()));
        for (const DocumentList::Field f : order) {
            const QString text = documents.field(d, f);
            qsizetype spanStart = -1;
            forEachFoldedWord(text, [&](qsizetype start, qsizetype end, const QString &) {
                // Every piece of a typed word reports the same start. Only the first adds the
                // whole span, so the word's ids are added once.
                if (start == spanStart)
                    return false; // the pieces of one word were all taken with its first
                spanStart = start;
                for (const int id : entriesOf(text.mid(start, end - start)))
                    fieldWords.push_back(id);
                return false;
            });
            // Every field ends with -1, even an empty one, so each document holds exactly five.
            // forEachWord and sequenceFields find the field by counting these.
            fieldWords.push_back(-1);
        }
        // The reference's folded words joined without spaces, so a reference of words "AB" and
        // "12" is stored as "AB12".
        const QString compact = foldedWords(documents.field(d, DocumentList::Reference)).join(QString());
        m_references.push_back({std::uint32_t(m_referenceText.size()), std::uint32_t(compact.size()), d});
        m_referenceText += compact;
    }
    m_fieldStart.push_back(std::uint32_t(fieldWords.size()));
    m_referenceText.squeeze();
    // Sorted by text, ties by document, so a compact prefix selects a contiguous run.
    std::sort(m_references.begin(), m_references.end(), [this](const Reference &a, const Reference &b) {
        const int order = referenceOf(a).compare(referenceOf(b));
        return order != 0 ? order < 0 : a.document < b.document;
    });

    // Sorted, and the documents' fields renumbered to match.
    std::vector<int> sorted(entries.size());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        sorted[i] = int(i);
    // Sorting the ids by text then stem gives each entry its rank. renumbered maps the old id to
    // that rank.
    std::sort(sorted.begin(), sorted.end(), [&](int a, int b) {
        const Entry &x = entries[std::size_t(a)];
        const Entry &y = entries[std::size_t(b)];
        return x.text != y.text ? x.text < y.text : x.stem < y.stem;
    });
    std::vector<int> renumbered(entries.size());
    m_words.reserve(entries.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        Entry &entry = entries[std::size_t(sorted[i])];
        renumbered[std::size_t(sorted[i])] = int(i);
        // Ranks are pushed in increasing order, so each stem's list is sorted, as binary_search in
        // the matchers needs.
        if (!entry.stem.isEmpty())
            m_stemWords[entry.stem].push_back(int(i));
        m_words.push_back({std::move(entry.text), std::move(entry.stem)});
    }
    for (int &id : fieldWords)
        if (id >= 0)
            id = renumbered[std::size_t(id)];
    fieldWords.shrink_to_fit();
    m_fieldWords = std::move(fieldWords);

    // Each word's postings, from the fields: counted, then written in place.
    // The documents are gone through in order, so each word's list is too.
    const auto forEachWord = [this](const auto &take) {
        for (int d = 0; d < m_documentCount; ++d) {
            std::size_t field = 0;
            for (std::size_t i = m_fieldStart[std::size_t(d)]; i < m_fieldStart[std::size_t(d) + 1]; ++i) {
                if (m_fieldWords[i] < 0)
                    ++field;
                else
                    take(m_fieldWords[i], d, field < kTitleFields ? InTitleOrReference : InOtherField);
            }
        }
    };
    std::vector<int> lastDocument(m_words.size(), -1);
    m_postingStart.assign(m_words.size() + 1, 0);
    forEachWord([&](int word, int d, std::uint8_t) {
        // A word counts once per document however many times it appears there.
        if (std::exchange(lastDocument[std::size_t(word)], d) != d)
            ++m_postingStart[std::size_t(word) + 1];
    });
    for (std::size_t w = 0; w < m_words.size(); ++w)
        m_postingStart[w + 1] += m_postingStart[w];
    m_postings.resize(m_postingStart.back());
    std::vector<std::uint32_t> next(m_postingStart.begin(), m_postingStart.end() - 1);
    std::fill(lastDocument.begin(), lastDocument.end(), -1);
    forEachWord([&](int word, int d, std::uint8_t field) {
        std::uint32_t &at = next[std::size_t(word)];
        // A repeat in the same document merges its field bit into that document's posting, written
        // last.
        if (std::exchange(lastDocument[std::size_t(word)], d) != d)
            m_postings[at++] = {std::uint32_t(d), field};
        else
            m_postings[at - 1].fields |= field;
    });
}

MetadataIndex::Matcher MetadataIndex::matcher(const QueryWord &word) const
{
    Matcher matcher;
    const auto begin = m_words.begin();
    auto first = std::lower_bound(begin, m_words.end(), word.folded,
                                  [](const Word &w, const QString &key) { return textBefore(w.text, key); });
    // Equal texts with different stems form a run. The longer words beginning with the query
    // follow it, since the words are sorted by text.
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
        // Shifting the In… bits left by 2 gives the Whole… bits. An exact word in the title gives
        // 1 | 4 = 5; a word that only begins with the query gives 1.
        const std::uint8_t whole = w < word.m_exactLast ? 2 : 0; // shifts In… to Whole…
        for (const Posting &posting : postingsOf(w))
            marks[std::size_t(posting.document)] |= std::uint8_t(posting.fields | (posting.fields << whole));
    }
    for (const int w : word.m_sameStem)
        for (const Posting &posting : postingsOf(w))
            marks[std::size_t(posting.document)] |= std::uint8_t(posting.fields | (posting.fields << 2));
}

void MetadataIndex::markPrefix(const QString &prefix, std::vector<std::uint8_t> &marks) const
{
    auto it = std::lower_bound(m_words.begin(), m_words.end(), prefix,
                               [](const Word &word, const QString &key) { return textBefore(word.text, key); });
    // Marks In… bits only, never Whole…: a prefix does not count as a whole word.
    for (; it != m_words.end() && it->text.startsWith(prefix); ++it)
        for (const Posting &posting : postingsOf(int(it - m_words.begin())))
            marks[std::size_t(posting.document)] |= posting.fields;
}

void MetadataIndex::markReference(const QString &compact, std::vector<std::uint8_t> &marks) const
{
    // An empty key would be a prefix of every reference.
    if (compact.isEmpty())
        return;
    auto it = std::lower_bound(
        m_references.begin(), m_references.end(), compact,
        [this](const Reference &reference, const QString &key) { return referenceOf(reference) < QStringView(key); });
    for (; it != m_references.end() && referenceOf(*it).startsWith(compact); ++it)
        marks[std::size_t(it->document)] |= it->size == std::uint32_t(compact.size())
            ? InTitleOrReference | WholeInTitleOrReference
            : InTitleOrReference;
}

std::uint8_t MetadataIndex::sequenceFields(int document, const std::vector<const Matcher *> &words) const
{
    if (words.empty() || document < 0 || document >= m_documentCount)
        return 0;
    std::uint8_t found = 0;
    std::size_t field = 0;
    const std::size_t end = m_fieldStart[std::size_t(document) + 1];
    // Each field is scanned from start up to its -1. Phrases never span two fields, and the scan
    // stays inside this document.
    for (std::size_t start = m_fieldStart[std::size_t(document)]; start < end; ++field) {
        std::size_t stop = start;
        while (m_fieldWords[stop] >= 0)
            ++stop;
        const std::uint8_t place = field < kTitleFields ? InTitleOrReference : InOtherField;
        // Once a phrase is found in a group, that group's remaining fields are skipped. Title and
        // reference share one bit, so a phrase found in the title skips the reference.
        for (std::size_t i = start; !(found & place) && i + words.size() <= stop; ++i) {
            std::size_t k = 0;
            // For words [a, b] and the field [x, a, b], windows start at 0 and 1; the one at 1
            // matches both.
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
