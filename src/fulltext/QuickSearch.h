// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fulltext/Document.h"
#include "fulltext/MetadataIndex.h"
#include "fulltext/QueryParser.h"
#include "fulltext/TextIndex.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

namespace kelvane::fulltext {

// One document found by the quick search.
struct QuickHit {
    int document = -1;  // index in QuickSearch::documents()
    int score = 0;      // higher is better
    int page = 0;       // first page (from 1) of the PDF holding a query word; 0 when only its fields matched
    QString extract;    // a short passage of that page, when asked for
    int pagesApart = 0; // between the first pages of the query's words found in the PDF
};

// The quick search: a document matches when every word of the query,
// folded as every finder folds (accents, case, ligatures, œ), begins a word
// of its title, title complement, reference, keywords or the text of its
// PDF, or has the same French stem as one ("bétons" finds "béton"); or,
// for a reference, when the reference without its spaces and separators
// begins with it ("NA5113" finds "NA 5113"). Quotes and '-' ask for
// phrases and exclusions (QueryParser.h); the order is Ranking.h's.
//
// The documents' fields are searched in memory from the start; the text
// only once the index at indexPath holds it (it is looked at again at each
// search, so an index being built in the background fills in as it goes).
// Use from one thread.
class QuickSearch {
public:
    QuickSearch(DocumentList documents, const QString &indexPath);

    const DocumentList &documents() const { return m_documents; }

    // Best first. extracts: how many of the first hits get their extract
    // (all when negative); the others can ask extract() later.
    QList<QuickHit> find(const QString &query, int extracts = -1);
    // The extract of a hit for query (empty when it has no page).
    QString extract(const QuickHit &hit, const QString &query);

private:
    // What the index is asked about a word or a phrase.
    enum class TextQuery : char { Prefix = 'p', Word = 'w', Stem = 's', Phrase = 'f' };

    bool ensureIndex();
    void followIndex();
    const std::vector<int> &textPages(TextQuery kind, const QString &text);
    // points[d]: what term scores in document d (0: not found), for each d
    // where skip[d] < 0 is false; low and high, when given, take in the
    // pages of the PDF where its words were found.
    void score(const QueryTerm &term, const std::vector<int> &skip, std::vector<int> &points, std::vector<int> *low,
               std::vector<int> *high);
    QString extract(const QuickHit &hit, const QStringList &words, const QStringList &stems);

    DocumentList m_documents;
    // Per document, its file relative to the reference folder (empty: none);
    // made once an index is there to match them with.
    QStringList m_files;
    MetadataIndex m_metadata;
    QString m_indexPath;
    TextIndex m_index;
    // What was read of the index, kept while it does not change: typing a
    // word asks again for the words before it.
    qint64 m_indexVersion = -3;
    std::vector<std::pair<qint64, int>> m_documentsByFile; // (file id, document) by file id
    std::vector<qint64> m_fileIds;                         // per document (-1: none in the index)
    // Pages whose extract was shown: the next keystroke shows mostly the same.
    QHash<qint64, QString> m_pageTexts; // by file id << 16 | page
    // (kind, word) → first page per document (0: none); a node map, so that
    // what it gives stays in place while more is asked.
    std::map<QString, std::vector<int>> m_textPages;
};

} // namespace kelvane::fulltext
