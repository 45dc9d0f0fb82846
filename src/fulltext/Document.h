// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace kelvane {
class TableColumns;
}

namespace kelvane::fulltext {

// What the quick search reads of a document.
struct Document {
    QString code;        // CodeDoc
    QString reference;   // Réfdoc
    QString title;       // IntituléDoc
    QString complement;  // ComplIntituleDoc
    QString keywords1;   // MotCles1
    QString keywords2;   // MotCles2
    QString link;        // LienDoc
};

// Every document of RTableprincip, in the file's order, read from the
// tables' columns. Throws DatabaseError when the table or one of these
// columns is missing.
QList<Document> readDocuments(const TableColumns &columns);

} // namespace kelvane::fulltext
