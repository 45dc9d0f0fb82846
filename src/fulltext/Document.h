#pragma once

#include <QList>
#include <QString>

struct sqlite3;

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

// Every document of RTableprincip in the reference database's copy, in the
// file's order. Throws DatabaseError with the engine's text.
QList<Document> readDocuments(sqlite3 *db);

} // namespace kelvane::fulltext
