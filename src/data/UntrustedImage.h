// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Sqlite.h"

#include <QByteArray>
#include <QList>

namespace kelvane {

// An SQLite image made outside this process (by the reader from an untrusted
// file, or read back from the start-up cache) is opened with no SQL able to
// corrupt it further and no trigger or view able to run; SQLite takes the
// bytes with these deserialize flags; a buffer larger than the image
// (capacity) lets the copy grow in place. Null when SQLite refuses it.
SqliteDb openUntrustedImage(unsigned char *bytes, qint64 size, unsigned flags, qint64 capacity = -1);

// Whether the image holds plain tables and, besides them, only indexes made
// by exactly these statements: anything else did not come from the program.
bool holdsOnlyTables(sqlite3 *db, const QList<QByteArray> &indexStatements = {});

} // namespace kelvane
