// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fulltext/Document.h"
#include "fulltext/QueryParser.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <span>
#include <vector>

namespace kelvane::fulltext {

// Where in a document's own fields a query word was found, and how.
enum MetadataField : std::uint8_t {
    InTitleOrReference = 1,      // IntituléDoc, Réfdoc
    InOtherField = 2,            // ComplIntituleDoc, MotCles1, MotCles2
    WholeInTitleOrReference = 4, // the word itself or a form of it, not only its beginning
    WholeInOtherField = 8,
};

// The words of the documents' own fields, sorted, each with the documents
// that hold it: a prefix is a range of the vocabulary. Beside them, each
// document's fields as word sequences (for phrases) and its reference run
// together (for references typed without their spaces). Kept in a few flat
// arrays rather than a container per word or per document: at 100,000
// documents the index lives beside everything else the window holds.
class MetadataIndex {
public:
    // The vocabulary entries that one query word matches.
    class Matcher {
    public:
        bool matches(int word) const;
        bool isWhole(int word) const;

    private:
        friend class MetadataIndex;
        int m_first = 0, m_last = 0;           // words that begin with it
        int m_exactFirst = 0, m_exactLast = 0; // the word itself
        std::vector<int> m_sameStem;           // words of the same stem, sorted
    };

    explicit MetadataIndex(const DocumentList &documents);

    int documentCount() const { return m_documentCount; }
    Matcher matcher(const QueryWord &word) const;
    // marks[d] |= the fields of document d (In…, and Whole… where the match
    // is a whole word) holding a word that word matches; marks has
    // documentCount() entries.
    void mark(const Matcher &word, std::vector<std::uint8_t> &marks) const;
    // marks[d] |= the fields of document d holding a word that begins with
    // prefix (a folded word).
    void markPrefix(const QString &prefix, std::vector<std::uint8_t> &marks) const;
    // marks[d] |= InTitleOrReference for each document whose reference, its
    // words run together, begins with compact; WholeInTitleOrReference too
    // when it is all of it.
    void markReference(const QString &compact, std::vector<std::uint8_t> &marks) const;
    // The fields (InTitleOrReference, InOtherField) of document d in which
    // words, in this order, match words that follow each other.
    std::uint8_t sequenceFields(int document, const std::vector<const Matcher *> &words) const;

private:
    // Four bytes: there are several per document.
    struct Posting {
        std::uint32_t document : 30;
        std::uint32_t fields : 2; // InTitleOrReference, InOtherField
    };
    struct Word {
        QString text; // folded
        QString stem; // folded too; empty when none
    };
    struct Reference {
        std::uint32_t at;   // in m_referenceText
        std::uint32_t size; // in UTF-16 units
        int document;
    };
    std::span<const Posting> postingsOf(int word) const
    {
        return std::span(m_postings)
            .subspan(m_postingStart[std::size_t(word)],
                     m_postingStart[std::size_t(word) + 1] - m_postingStart[std::size_t(word)]);
    }
    QStringView referenceOf(const Reference &reference) const
    {
        return QStringView(m_referenceText).sliced(reference.at, reference.size);
    }

    std::vector<Word> m_words;                    // sorted by text, then stem
    QHash<QString, std::vector<int>> m_stemWords; // stem → its words
    // Each word's documents, in document order, word after word.
    std::vector<Posting> m_postings;
    std::vector<std::uint32_t> m_postingStart; // m_words.size() + 1 offsets in m_postings
    // Per document, its five fields' words (indexes in m_words), each field
    // ended by -1: title, reference, then the other fields.
    std::vector<int> m_fieldWords;
    std::vector<std::uint32_t> m_fieldStart; // documentCount() + 1 offsets in m_fieldWords
    // Each document's reference run together, one after the other; the
    // references sorted by that text.
    QString m_referenceText;
    std::vector<Reference> m_references;
    int m_documentCount = 0;
};

} // namespace kelvane::fulltext
