#pragma once

#include "fulltext/Document.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace kelvane::fulltext {

// Where in a document's own fields a word was found.
enum MetadataField : std::uint8_t {
    InTitleOrReference = 1,   // IntituléDoc, Réfdoc
    InOtherField = 2,         // ComplIntituleDoc, MotCles1, MotCles2
};

// The words of the documents' own fields, sorted, each with the documents
// that hold it: a prefix is a range of the vocabulary.
class MetadataIndex {
public:
    explicit MetadataIndex(const QList<Document> &documents);

    int documentCount() const { return m_documentCount; }
    // marks[d] |= the fields of document d holding a word that begins with
    // prefix (a folded word); marks has documentCount() entries.
    void markPrefix(const QString &prefix, std::vector<std::uint8_t> &marks) const;

private:
    struct Posting {
        int document;
        std::uint8_t fields;
    };
    struct Word {
        QString text;
        std::vector<Posting> postings;
    };
    std::vector<Word> m_words; // sorted by text
    int m_documentCount = 0;
};

} // namespace kelvane::fulltext
