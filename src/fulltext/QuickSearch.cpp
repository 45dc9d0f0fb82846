#include "QuickSearch.h"

#include "DocumentFile.h"
#include "Words.h"

#include <algorithm>

namespace kelvane::fulltext {

namespace {

// Weight of a query word by where a document holds it.
int wordScore(std::uint8_t fields, bool inText)
{
    if (fields & InTitleOrReference)
        return 3;
    if (fields & InOtherField)
        return 2;
    return inText ? 1 : 0;
}

} // namespace

QuickSearch::QuickSearch(QList<Document> documents, const QString &indexPath)
    : m_documents(std::move(documents)), m_metadata(m_documents), m_indexPath(indexPath)
{
    m_files.reserve(m_documents.size());
    for (const Document &document : std::as_const(m_documents))
        m_files.append(documentFileOf(document.link));
}

bool QuickSearch::ensureIndex()
{
    return m_index.isOpen() || m_index.openForReading(m_indexPath);
}

QList<QuickHit> QuickSearch::find(const QString &query, int extracts)
{
    const QStringList words = queryWords(query);
    if (words.isEmpty())
        return {};
    const std::size_t count = std::size_t(m_documents.size());
    std::vector<qint64> fileIds(count, -1);
    if (ensureIndex()) {
        const QHash<QString, qint64> &ids = m_index.fileIds();
        for (std::size_t d = 0; d < count; ++d)
            if (!m_files.at(qsizetype(d)).isEmpty())
                fileIds[d] = ids.value(m_files.at(qsizetype(d)), -1);
    }

    std::vector<int> scores(count, 0);
    std::vector<int> pages(count, 0);
    std::vector<std::uint8_t> marks(count);
    for (const QString &word : words) {
        std::fill(marks.begin(), marks.end(), 0);
        m_metadata.markPrefix(word, marks);
        const QHash<qint64, int> textPages = m_index.isOpen() ? m_index.firstPages(word) : QHash<qint64, int>();
        for (std::size_t d = 0; d < count; ++d) {
            if (scores[d] < 0)
                continue;
            const int page = fileIds[d] < 0 ? 0 : textPages.value(fileIds[d], 0);
            const int score = wordScore(marks[d], page > 0);
            if (score == 0) {
                scores[d] = -1; // this word is nowhere in the document
                continue;
            }
            scores[d] += score;
            if (page > 0 && (pages[d] == 0 || page < pages[d]))
                pages[d] = page;
        }
    }

    QList<QuickHit> hits;
    for (std::size_t d = 0; d < count; ++d)
        if (scores[d] > 0)
            hits.append({int(d), scores[d], pages[d], {}});
    std::stable_sort(hits.begin(), hits.end(), [](const QuickHit &a, const QuickHit &b) { return a.score > b.score; });
    const qsizetype withExtract = extracts < 0 ? hits.size() : std::min<qsizetype>(extracts, hits.size());
    for (qsizetype i = 0; i < withExtract; ++i)
        hits[i].extract = extract(hits.at(i), query);
    return hits;
}

qint64 QuickSearch::fileIdOf(int document)
{
    const QString &file = m_files.value(document);
    if (file.isEmpty() || !ensureIndex())
        return -1;
    return m_index.fileIds().value(file, -1);
}

QString QuickSearch::extract(const QuickHit &hit, const QString &query)
{
    if (hit.page < 1)
        return {};
    const qint64 id = fileIdOf(hit.document);
    return id < 0 ? QString() : m_index.extract(id, hit.page, queryWords(query));
}

} // namespace kelvane::fulltext
