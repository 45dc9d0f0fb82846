#pragma once

#include "fulltext/Document.h"
#include "fulltext/MetadataIndex.h"
#include "fulltext/TextIndex.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace kelvane::fulltext {

// One document found by the quick search.
struct QuickHit {
    int document = -1;  // index in QuickSearch::documents()
    int score = 0;      // higher is better
    int page = 0;       // first page (from 1) of the PDF holding a query word; 0 when only its fields matched
    QString extract;    // a short passage of that page, when asked for
};

// The quick search: a document matches when every word of the query,
// folded as every finder folds (accents, case, ligatures, œ), begins a word
// of its title, title complement, reference, keywords or the text of its
// PDF. Words found in the title or the reference count most, then those in
// the other fields, then those only in the text; equal scores keep the
// documents' order.
//
// The documents' fields are searched in memory from the start; the text
// only once the index at indexPath holds it (it is looked at again at each
// search, so an index being built in the background fills in as it goes).
// Use from one thread.
class QuickSearch {
public:
    QuickSearch(QList<Document> documents, const QString &indexPath);

    const QList<Document> &documents() const { return m_documents; }

    // Best first. extracts: how many of the first hits get their extract
    // (all when negative); the others can ask extract() later.
    QList<QuickHit> find(const QString &query, int extracts = -1);
    // The extract of a hit for query (empty when it has no page).
    QString extract(const QuickHit &hit, const QString &query);

private:
    bool ensureIndex();
    void followIndex();
    const std::vector<int> &textPages(const QString &word);
    qint64 fileIdOf(int document);

    QList<Document> m_documents;
    QStringList m_files; // per document, its file relative to the reference folder (empty: none)
    MetadataIndex m_metadata;
    QString m_indexPath;
    TextIndex m_index;
    // What was read of the index, kept while it does not change: typing a
    // word asks again for the words before it.
    qint64 m_indexVersion = -3;
    std::vector<std::pair<qint64, int>> m_documentsByFile; // (file id, document) by file id
    QHash<QString, std::vector<int>> m_textPages;           // word → first page per document (0: none)
};

} // namespace kelvane::fulltext
