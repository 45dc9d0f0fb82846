// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/DocumentState.h"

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

// The stamp of a document link's PDF; empty when there is no such regular
// file inside the document folder.
QString pdfStamp(const QString &link);

} // namespace kelvane::library
