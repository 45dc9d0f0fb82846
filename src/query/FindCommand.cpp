// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/FindCommand.h"

#include "data/Connection.h"
#include "fulltext/Document.h"
#include "fulltext/FacetFields.h"
#include "fulltext/IndexBuilder.h"
#include "fulltext/IndexUpdate.h"
#include "fulltext/QuickSearch.h"
#include "fulltext/ResultFacets.h"
#include "fulltext/TextIndex.h"
#include "fulltext/Words.h"
#include "grid/CsvFormat.h"
#include "grid/OutputBuffer.h"
#include "query/ProcessEnd.h"
#include "query/ResultOutput.h"

#include <QDir>
#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace kelvane::fulltext;

namespace kelvane {

namespace {

// The facet lines after the results; a value keeps to its field.
void writeFacets(OutputBuffer &output, const ResultFacets &facets)
{
    for (const ResultFacets::Facet facet : ResultFacets::facets) {
        const QString name = facet == ResultFacets::Facet::Nature ? u"nature"_s : u"decade"_s;
        for (const ResultFacets::Value &value : facets.values(facet)) {
            QString key = value.key;
            key.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
            output.append(u"# %1\t%2\t%3\n"_s.arg(name, key).arg(value.count).toUtf8());
        }
    }
}

// What became of the index, on errors. False when it could not be brought up to date.
bool reportIndex(const IndexSummary &summary, QIODevice &errors)
{
    for (const QStringList *lines : {&summary.damagedFiles, &summary.notReadFiles, &summary.cutFiles})
        for (const QString &line : *lines)
            writeLine(errors, line);
    const QString state = summaryText(summary);
    if (!state.isEmpty())
        writeLine(errors, state);
    if (summary.error.isEmpty())
        return true;
    writeLine(errors, u"Les résultats peuvent être partiels."_s);
    return false;
}

int find(const QString &text, OutputBuffer &output, QIODevice &errors, bool showProgress, bool facets, int limit,
         bool retryDamaged)
{
    if (queryWords(text).isEmpty())
        return 0;
    Connection connection;
    connection.open(u"Referentiel.mdb"_s);
    DocumentList documents = readDocumentList(connection.columns());
    // Read from the file: the next find takes the copy from the start-up
    // cache instead. It is written without trees; the window's first start
    // builds them from the cached copy and writes it again with them.
    if (!connection.startupCache())
        connection.saveStartupCache({});

    QStringList links;
    links.reserve(documents.size());
    for (qsizetype d = 0; d < documents.size(); ++d)
        links.append(documents.field(d, DocumentList::Link));
    const QString folder = QDir::currentPath();
    const QString indexPath = TextIndex::pathFor(folder);
    bool progressShown = false;
    IndexOptions options;
    options.retryDamaged = retryDamaged;
    const IndexSummary summary = updateIndex(folder, links, indexPath, options, nullptr, [&](int done, int total) {
        if (!showProgress)
            return;
        errors.write((u'\r' + progressText(done, total)).toUtf8());
        progressShown = true;
    });
    if (progressShown)
        errors.write("\n");
    const bool indexed = reportIndex(summary, errors);

    ResultFacets counts(facets ? readFacetFields(connection.columns()) : QList<FacetFields>());
    QList<int> found;
    QuickSearch search(std::move(documents), indexPath);
    const QList<QuickHit> hits = search.find(text, limit);
    found.reserve(hits.size());
    for (const QuickHit &hit : hits)
        found.append(hit.document);
    const qsizetype written = limit < 0 ? hits.size() : std::min<qsizetype>(limit, hits.size());
    for (qsizetype i = 0; i < written; ++i) {
        const QuickHit &hit = hits.at(i);
        const Document &document = search.documents().at(hit.document);
        const QStringList fields{document.code, document.reference, document.title,
                                 hit.page > 0 ? QString::number(hit.page) : QString(), hit.extract};
        QStringList cleaned;
        for (const QString &field : fields)
            cleaned.append(csv::cleaned(field));
        output.append((cleaned.join(u';') + u'\n').toUtf8());
    }
    if (facets) {
        counts.setResults(found);
        writeFacets(output, counts);
    }
    if (!output.flush()) {
        noteOutputError(output.errorNumber());
        return 1;
    }
    return indexed ? 0 : 1;
}

} // namespace

int findCommand(const QString &text, QIODevice &output, QIODevice &errors, bool showProgress, bool facets, int limit,
                bool retryDamaged)
{
    OutputBuffer buffer(output);
    return find(text, buffer, errors, showProgress, facets, limit, retryDamaged);
}

int findCommand(const QString &text, bool facets, int limit, bool retryDamaged)
{
    QFile errors;
    errors.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    // Straight to the descriptor: the buffer's failure is the system's own.
    OutputBuffer output(STDOUT_FILENO);
    return find(text, output, errors, isatty(STDERR_FILENO) == 1, facets, limit, retryDamaged);
}

} // namespace kelvane
