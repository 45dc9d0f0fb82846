#include "fulltext/QuickSearch.h"

#include "fulltext/DocumentFile.h"
#include "fulltext/Words.h"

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

void QuickSearch::followIndex()
{
    if (!ensureIndex()) {
        m_indexVersion = -3;
        m_documentsByFile.clear();
        m_textPages.clear();
        return;
    }
    const qint64 version = m_index.version();
    if (version == m_indexVersion && version != -2)
        return;
    m_indexVersion = version;
    m_textPages.clear();
    m_documentsByFile.clear();
    const QHash<QString, qint64> &ids = m_index.fileIds();
    for (qsizetype d = 0; d < m_files.size(); ++d) {
        const qint64 id = m_files.at(d).isEmpty() ? -1 : ids.value(m_files.at(d), -1);
        if (id >= 0)
            m_documentsByFile.emplace_back(id, int(d));
    }
    std::sort(m_documentsByFile.begin(), m_documentsByFile.end());
}

const std::vector<int> &QuickSearch::textPages(const QString &word)
{
    if (const auto found = m_textPages.constFind(word); found != m_textPages.cend())
        return *found;
    if (m_textPages.size() > 16)
        m_textPages.clear();
    std::vector<int> pages(std::size_t(m_documents.size()), 0);
    if (m_index.isOpen()) {
        // Both lists are sorted by file id: one pass joins them.
        const std::vector<std::pair<qint64, int>> files = m_index.firstPages(word);
        auto document = m_documentsByFile.cbegin();
        for (const auto &[id, page] : files) {
            while (document != m_documentsByFile.cend() && document->first < id)
                ++document;
            for (auto same = document; same != m_documentsByFile.cend() && same->first == id; ++same)
                pages[std::size_t(same->second)] = page;
        }
    }
    return *m_textPages.insert(word, std::move(pages));
}

QList<QuickHit> QuickSearch::find(const QString &query, int extracts)
{
    const QStringList words = queryWords(query);
    if (words.isEmpty())
        return {};
    const std::size_t count = std::size_t(m_documents.size());
    followIndex();

    std::vector<int> scores(count, 0);
    std::vector<int> pages(count, 0);
    std::vector<std::uint8_t> marks(count);
    for (const QString &word : words) {
        std::fill(marks.begin(), marks.end(), 0);
        m_metadata.markPrefix(word, marks);
        const std::vector<int> &textPage = textPages(word);
        for (std::size_t d = 0; d < count; ++d) {
            if (scores[d] < 0)
                continue;
            const int page = textPage[d];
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
    return id < 0 ? QString() : passageAround(m_index.pageText(id, hit.page), queryWords(query));
}

} // namespace kelvane::fulltext
