#include "fulltext/MetadataIndex.h"

#include "fulltext/Words.h"

#include <QHash>

#include <algorithm>

namespace kelvane::fulltext {

MetadataIndex::MetadataIndex(const QList<Document> &documents) : m_documentCount(int(documents.size()))
{
    QHash<QString, std::vector<Posting>> postings;
    for (int d = 0; d < m_documentCount; ++d) {
        const Document &document = documents.at(d);
        auto add = [&](const QString &text, std::uint8_t field) {
            for (const QString &word : foldedWords(text)) {
                std::vector<Posting> &list = postings[word];
                if (!list.empty() && list.back().document == d)
                    list.back().fields |= field;
                else
                    list.push_back({d, field});
            }
        };
        add(document.title, InTitleOrReference);
        add(document.reference, InTitleOrReference);
        add(document.complement, InOtherField);
        add(document.keywords1, InOtherField);
        add(document.keywords2, InOtherField);
    }
    m_words.reserve(std::size_t(postings.size()));
    for (auto it = postings.begin(); it != postings.end(); ++it)
        m_words.push_back({it.key(), std::move(it.value())});
    std::sort(m_words.begin(), m_words.end(), [](const Word &a, const Word &b) { return a.text < b.text; });
}

void MetadataIndex::markPrefix(const QString &prefix, std::vector<std::uint8_t> &marks) const
{
    auto it = std::lower_bound(m_words.begin(), m_words.end(), prefix,
                               [](const Word &word, const QString &key) { return word.text < key; });
    for (; it != m_words.end() && it->text.startsWith(prefix); ++it)
        for (const Posting &posting : it->postings)
            marks[std::size_t(posting.document)] |= posting.fields;
}

} // namespace kelvane::fulltext
