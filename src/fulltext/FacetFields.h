// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace kelvane {
class TableColumns;
}

namespace kelvane::fulltext {

// What the result facets group a document by.
struct FacetFields {
    QString nature; // the label of its NatureDoc, as the lists show it; empty when it has none
    int year = 0;   // AnnéeEdition; 0 when absent or not a plausible year
};

// The facet fields of every document of RTableprincip, in the file's order
// (the order of readDocuments()). A code that names no nature gives no
// label. Throws DatabaseError when a table or column is missing.
QList<FacetFields> readFacetFields(const TableColumns &columns);

} // namespace kelvane::fulltext
