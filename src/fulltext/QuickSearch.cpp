// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/QuickSearch.h"

#include "fulltext/DocumentFile.h"
#include "fulltext/Ranking.h"
#include "fulltext/Words.h"

#include <algorithm>

namespace kelvane::fulltext {

namespace {

// Words asked for by the last few keystrokes are kept: typing a word asks
// again for the words before it.
constexpr std::size_t kKeptTextQueries = 64;
// Once this many page texts are held, the whole cache is dropped rather than trimmed.
constexpr qsizetype kKeptPages = 1000;

// 0 means "no page", so the smaller non-zero value wins: firstOf(0, 7) is 7, firstOf(3, 7) is 3,
// firstOf(0, 0) is 0.
int firstOf(int a, int b)
{
    return a == 0 ? b : b == 0 ? a : std::min(a, b);
}

} // namespace

// m_documents is declared before m_metadata, so it is already filled when m_metadata is built from
// it.
QuickSearch::QuickSearch(DocumentList documents, const QString &indexPath)
    : m_documents(std::move(documents)), m_metadata(m_documents), m_indexPath(indexPath)
{
    // The index's files are matched to the documents now rather than at the
    // first keystroke (again at a search whenever the index changed).
    followIndex();
}

bool QuickSearch::ensureIndex()
{
    // Opened lazily; while opening fails, every call tries again.
    return m_index.isOpen() || m_index.openForReading(m_indexPath);
}

void QuickSearch::followIndex()
{
    if (!ensureIndex()) {
        // Resetting to the initial -3 makes the next successful open count as a change and rebuild
        // everything.
        m_indexVersion = -3;
        m_documentsByFile.clear();
        m_fileIds.clear();
        m_textPages.clear();
        m_pageTexts.clear();
        return;
    }
    const qint64 version = m_index.version();
    // A version of -2 is never taken as unchanged, so it is read again at every search.
    if (version == m_indexVersion && version != -2)
        return;
    m_indexVersion = version;
    // Cached pages belong to the previous version's file ids, so they are dropped together with
    // the mapping.
    m_textPages.clear();
    m_pageTexts.clear();
    m_documentsByFile.clear();
    // Every document starts as absent from the index (-1).
    m_fileIds.assign(std::size_t(m_documents.size()), -1);
    const QHash<QString, qint64> &ids = m_index.fileIds();
    if (ids.isEmpty())
        return;
    // The documents' files are computed only once, the first time an index has any files, and kept
    // for later versions.
    if (m_files.isEmpty()) {
        m_files.reserve(m_documents.size());
        for (qsizetype d = 0; d < m_documents.size(); ++d)
            m_files.append(documentFileOf(m_documents.field(d, DocumentList::Link)));
    }
    for (qsizetype d = 0; d < m_files.size(); ++d) {
        // A document without a file gets no id.
        const qint64 id = m_files.at(d).isEmpty() ? -1 : ids.value(m_files.at(d), -1);
        m_fileIds[std::size_t(d)] = id;
        if (id >= 0)
            m_documentsByFile.emplace_back(id, int(d));
    }
    // Sorting by file id, then document, is what the one-pass join in textPages needs; several
    // documents may share one file id.
    std::sort(m_documentsByFile.begin(), m_documentsByFile.end());
}

const std::vector<int> &QuickSearch::textPages(TextQuery kind, const QString &text)
{
    // The kind's letter is prepended to the text, so the Prefix and Word queries for "beton" are
    // kept apart.
    const QString key = QChar(char16_t(kind)) + text;
    if (const auto found = m_textPages.find(key); found != m_textPages.end())
        return found->second;
    std::vector<int> pages(std::size_t(m_documents.size()), 0);
    // With the index closed the answer is all zeros and is still cached.
    if (m_index.isOpen()) {
        std::vector<std::pair<qint64, int>> files;
        switch (kind) {
        case TextQuery::Prefix:
            files = m_index.firstPages(text);
            break;
        case TextQuery::Word:
            files = m_index.firstPagesOfWord(text);
            break;
        case TextQuery::Stem:
            files = m_index.firstPagesOfStem(text);
            break;
        case TextQuery::Phrase:
            // The phrase text was joined with single spaces in score and is split back into its
            // words here.
            files = m_index.firstPagesOfPhrase(text.split(u' '));
            break;
        }
        // Both lists are sorted by file id: one pass joins them.
        auto document = m_documentsByFile.cbegin();
        // The document cursor only moves forward, so the join costs one pass over each list.
        for (const auto &[id, page] : files) {
            while (document != m_documentsByFile.cend() && document->first < id)
                ++document;
            // Every document sharing this file id gets the page.
            for (auto same = document; same != m_documentsByFile.cend() && same->first == id; ++same)
                pages[std::size_t(same->second)] = page;
        }
    }
    // A std::map node does not move, so references returned earlier stay valid while this call
    // adds entries.
    return m_textPages.emplace(key, std::move(pages)).first->second;
}

// Each call refills points from zero; marks is reused for each word and cleared before it.
void QuickSearch::score(const QueryTerm &term, const std::vector<int> &skip, std::vector<int> &points,
                        std::vector<int> *low, std::vector<int> *high)
{
    const std::size_t count = points.size();
    std::fill(points.begin(), points.end(), 0);
    std::vector<std::uint8_t> marks(count);

    if (term.phrase) {
        std::vector<MetadataIndex::Matcher> matchers;
        QStringList folded;
        // A document lacking any word of the phrase in its fields cannot hold the sequence there,
        // so sequenceFields is asked only for the others.
        std::vector<std::uint8_t> inFields(count, 1); // every word somewhere in the fields so far
        for (const QueryWord &word : term.words) {
            matchers.push_back(m_metadata.matcher(word));
            folded.append(word.folded);
            std::fill(marks.begin(), marks.end(), 0);
            m_metadata.mark(matchers.back(), marks);
            for (std::size_t d = 0; d < count; ++d)
                inFields[d] = inFields[d] && marks[d] != 0;
        }
        // The pointers are taken only after matchers stops growing, so no reallocation can
        // invalidate them.
        std::vector<const MetadataIndex::Matcher *> sequence;
        for (const MetadataIndex::Matcher &matcher : matchers)
            sequence.push_back(&matcher);
        const std::vector<int> &pages = textPages(TextQuery::Phrase, folded.join(u' '));
        for (std::size_t d = 0; d < count; ++d) {
            if (skip[d] < 0)
                continue;
            const std::uint8_t fields = inFields[d] ? m_metadata.sequenceFields(int(d), sequence) : 0;
            points[d] = ranking::phrasePoints(int(term.words.size()), fields, pages[d] > 0);
            // Only required terms pass low and high; low uses firstOf, so its 0 means no page yet.
            if (pages[d] > 0 && low && high) {
                (*low)[d] = firstOf((*low)[d], pages[d]);
                (*high)[d] = std::max((*high)[d], pages[d]);
            }
        }
        return;
    }

    // Every word of a non-phrase term must be found: once one scores 0 in a document, the later
    // words skip it and its points are zeroed below.
    std::vector<std::uint8_t> missing(count, 0); // a word of the term nowhere in the document
    for (const QueryWord &word : term.words) {
        std::fill(marks.begin(), marks.end(), 0);
        m_metadata.mark(m_metadata.matcher(word), marks);
        const std::vector<int> &prefixPages = textPages(TextQuery::Prefix, word.folded);
        const std::vector<int> &wordPages = textPages(TextQuery::Word, word.folded);
        // The stem query uses the typed form, which the index stems itself; words without a stem
        // skip it.
        const std::vector<int> *stemPages = word.stem.isEmpty() ? nullptr : &textPages(TextQuery::Stem, word.typed);
        for (std::size_t d = 0; d < count; ++d) {
            if (skip[d] < 0 || missing[d])
                continue;
            // The first page holding the word whole or by its stem: whole on page 5 and stem on
            // page 2 gives 2.
            const int whole = stemPages ? firstOf(wordPages[d], (*stemPages)[d]) : wordPages[d];
            const int wordPoints = ranking::wordPoints(marks[d], prefixPages[d], whole);
            if (wordPoints == 0) {
                missing[d] = 1;
                continue;
            }
            points[d] += wordPoints;
            // The first page holding the word either as a prefix or whole.
            const int page = firstOf(prefixPages[d], whole);
            if (page > 0 && low && high) {
                (*low)[d] = firstOf((*low)[d], page);
                (*high)[d] = std::max((*high)[d], page);
            }
        }
    }
    // The term's compact form is matched against references: "NA 5113" is looked for as "na5113".
    std::fill(marks.begin(), marks.end(), 0);
    m_metadata.markReference(term.compact, marks);
    for (std::size_t d = 0; d < count; ++d) {
        // Zeroing comes before the reference check, so a reference match can still score a
        // document where some word, taken alone, was not found.
        if (missing[d])
            points[d] = 0;
        if (marks[d] != 0 && skip[d] >= 0) {
            // Points depend on the word count and on whether the WholeInTitleOrReference bit was
            // marked.
            const int reference = ranking::referencePoints(int(term.words.size()), marks[d] & WholeInTitleOrReference);
            points[d] = std::max(points[d], reference);
        }
    }
}

QList<QuickHit> QuickSearch::find(const QString &query, int extracts)
{
    const ParsedQuery parsed = QueryParser::parse(query);
    if (parsed.findsNothing())
        return {};
    const std::size_t count = std::size_t(m_documents.size());
    followIndex();
    // The cache is cleared only here, before any scoring, so the references textPages returns stay
    // valid for the whole search.
    if (m_textPages.size() > kKeptTextQueries)
        m_textPages.clear();

    // Scores add up over the required terms; -1 sticks once a term is missing.
    std::vector<int> scores(count, 0); // -1: not found
    std::vector<int> low(count, 0);
    std::vector<int> high(count, 0);
    std::vector<int> points(count, 0);
    for (const QueryTerm &term : parsed.required) {
        // Passing scores as skip stops documents already at -1 from being scored again.
        score(term, scores, points, &low, &high);
        for (std::size_t d = 0; d < count; ++d)
            scores[d] = scores[d] < 0 || points[d] == 0 ? -1 : scores[d] + points[d];
    }
    for (const QueryTerm &term : parsed.excluded) {
        // Excluded terms pass no low or high, so they do not move the pages shown; any point
        // removes the document.
        score(term, scores, points, nullptr, nullptr);
        for (std::size_t d = 0; d < count; ++d)
            if (points[d] > 0)
                scores[d] = -1;
    }
    // The words typed outside quotes, following each other in the title or the reference.
    std::vector<MetadataIndex::Matcher> matchers;
    // The words of all non-phrase terms, in order, earn a bonus when they follow each other in the
    // title or reference.
    for (const QueryTerm &term : parsed.required)
        if (!term.phrase)
            for (const QueryWord &word : term.words)
                matchers.push_back(m_metadata.matcher(word));
    if (matchers.size() > 1) {
        std::vector<const MetadataIndex::Matcher *> sequence;
        for (const MetadataIndex::Matcher &matcher : matchers)
            sequence.push_back(&matcher);
        for (std::size_t d = 0; d < count; ++d)
            if (scores[d] > 0 && (m_metadata.sequenceFields(int(d), sequence) & InTitleOrReference))
                scores[d] += ranking::kPhraseInTitle;
    }

    QList<QuickHit> hits;
    for (std::size_t d = 0; d < count; ++d)
        if (scores[d] > 0)
            hits.append({int(d), scores[d], low[d], {}, high[d] - low[d]});
    // A stable sort keeps documents that tie in their list order.
    std::stable_sort(hits.begin(), hits.end(), [](const QuickHit &a, const QuickHit &b) {
        return ranking::ranksBefore(a.score, a.pagesApart, b.score, b.pagesApart);
    });
    const qsizetype withExtract = extracts < 0 ? hits.size() : std::min<qsizetype>(extracts, hits.size());
    const QStringList words = parsed.words();
    const QStringList stems = parsed.stems();
    // Only the hits shown get an extract, read in one go.
    m_index.beginRead();
    for (qsizetype i = 0; i < withExtract; ++i)
        hits[i].extract = extract(hits.at(i), words, stems);
    m_index.endRead();
    return hits;
}

// Follows the index first, so m_fileIds matches its current version before the page is read.
QString QuickSearch::extract(const QuickHit &hit, const QString &query)
{
    followIndex();
    const ParsedQuery parsed = QueryParser::parse(query);
    return extract(hit, parsed.words(), parsed.stems());
}

QString QuickSearch::extract(const QuickHit &hit, const QStringList &words, const QStringList &stems)
{
    // Pages outside 1 to kMaxPages + 1 and documents outside m_fileIds get an empty extract.
    if (hit.page < 1 || hit.page > TextIndex::kMaxPages + 1 || hit.document < 0
        || std::size_t(hit.document) >= m_fileIds.size())
        return {};
    const qint64 id = m_fileIds[std::size_t(hit.document)];
    if (id < 0)
        return {};
    // File id 5, page 3 gives (5 << 16) | 2 = 327682.
    const qint64 key = (id << 16) | (hit.page - 1);
    auto text = m_pageTexts.constFind(key);
    if (text == m_pageTexts.cend()) {
        if (m_pageTexts.size() >= kKeptPages)
            m_pageTexts.clear();
        text = m_pageTexts.insert(key, m_index.pageText(id, hit.page));
    }
    return passageAround(*text, words, stems);
}

} // namespace kelvane::fulltext
