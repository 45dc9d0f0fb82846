// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/CodeIndex.h"
#include "library/DocumentState.h"

#include <QHash>

#include <memory>

namespace kelvane {
class Connection;
class Snapshot;
class TableColumns;
} // namespace kelvane

namespace kelvane::library {

// The columns a snapshot keeps, of every row of RTableprincip in the file's
// order. Runs a query: the connection's thread only. Throws DatabaseError.
std::shared_ptr<const Snapshot> documentRows(const Connection &connection);

// The documents of those same rows read from the tables' columns without a
// query, each field the very text documentStates(*documentRows()) gives (a
// snapshot recorded by one is unchanged for the other); with the PDFs'
// stamps when withPdf. Any thread, while the columns live. Throws
// DatabaseError when the table or one of the columns is missing.
DocumentStates documentStates(const TableColumns &columns, bool withPdf = true);

// The documents of those rows, with the stamp of each one's PDF (its size
// and date hashed) when withPdf; any thread: it reads the immutable rows
// and the file system, the document folder taken from the working directory.
DocumentStates documentStates(const Snapshot &rows, bool withPdf = true);

// A document file as the recent list knows it, whichever way it was named:
// "./doc/X.pdf" by the opener, an absolute path by the quick search. A
// relative name is cleaned as it is: the reference's 100,000 links are keyed
// without asking the system for the current folder each time.
QString documentFileKey(const QString &path);

// The row of each document's file by documentFileKey(), for the documents
// that have a link; a file named twice keeps its last row.
using DocumentsByFile = QHash<QString, qsizetype>;
DocumentsByFile documentsByFile(const DocumentStates &documents);

// The documents of a reference as read, and the ways to find one: made
// whole where they are read (off the window's thread), then only read.
struct CurrentReference {
    explicit CurrentReference(DocumentStates states)
        : documents(std::move(states)), files(documentsByFile(documents)), codes(documents)
    {
    }
    CurrentReference(const CurrentReference &) = delete;
    CurrentReference &operator=(const CurrentReference &) = delete;

    const DocumentStates documents;
    const DocumentsByFile files;
    const CodeIndex codes; // into documents
};

// The stamp of a document link's PDF; empty when there is no such regular
// file inside the document folder.
QString pdfStamp(const QString &link);

} // namespace kelvane::library
