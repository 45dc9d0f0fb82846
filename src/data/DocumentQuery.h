// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariantList>

namespace kelvane {

class Dataset;

enum class DocumentOrder {
    Fixed, // nature, type, detailed type, the document's order key, newest edition
    File,  // the database's own order
};

// Gives a closed result list (SQuery, GQuery) the document query: the 15
// fields of a result list, for the documents that match the filter (a
// WHERE condition on the document join, with its bound parameters; empty:
// every document). The rows come from the one run of the document
// projection that the document lists share; only the choice and order of
// documents is asked of the engine.
void selectDocuments(Dataset &results, const QString &filter, const QVariantList &parameters,
                     DocumentOrder order = DocumentOrder::Fixed);
// The query that chooses and orders the documents of such a list.
QString documentSelection(const QString &filter, DocumentOrder order);

// selectDocuments() with the fixed order, then opens results and gives the
// closed count dataset the matching count query (DocumentSql::countQuery)
// and opens it. The count is taken from the results' rows, which are the
// filter's rows of the same join, instead of a second pass of the filter:
// the query is still compiled, so a table or column it lacks fails as a
// run would. Throws DatabaseError; the dataset that failed is left closed.
void openDocumentResults(Dataset &results, Dataset &count, const QString &filter, const QVariantList &parameters);

} // namespace kelvane
