// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Sqlite.h"
#include "platform/MemoryFile.h"
#include "platform/SharedFileLock.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace kelvane {

// Limits put on the reader process; a file that needs more is taken as damaged.
struct ImportLimits {
    int timeoutMs = 60000;
    qint64 memoryBytes = qint64(2) * 1024 * 1024 * 1024;
};

struct ImportResult {
    SqliteDb db; // in-memory SQLite database defining every user table of the file, empty
    // The tables' rows as a column stream (reader/ColumnStream.h), as the
    // reader left it in shared memory.
    std::shared_ptr<const platform::MemoryFile> columns;
    QString error; // French text for the user when db is null
    bool ok() const { return db != nullptr; }
};

// Reads every user table of a Jet 4 file: their definitions into an
// in-memory SQLite database, their rows as columns, which TableFill puts in
// the tables. libmdb never runs in this process: the reader executable next
// to the program does the reading under a time and memory limit.
//
// Tables keep their names and column names; columns are declared TEXT,
// INTEGER, BOOLEAN (0/1, never null), DATETIME (text yyyy-MM-ddTHH:mm:ss)
// or OTHER (kinds we do not read: always null). Rows keep the file's order
// (rowid 1, 2, ... in file order).
//
// Path of the reader executable (see helperExecutablePath()).
QString readerExecutablePath();

// The file is opened and checked as SharedFileLock does (a regular file,
// opened without blocking) before anything else.
ImportResult importJet4File(const QString &path, const ImportLimits &limits = {});
// The same through another reader executable (tests put stand-ins in its place).
ImportResult importJet4File(const QString &path, const ImportLimits &limits, const QString &readerProgram);
// The same on a file already opened and locked: the reader is handed its
// descriptor, so it reads the very file that was checked.
ImportResult importJet4File(const QString &path, const SharedFileLock &file, const ImportLimits &limits = {},
                            const QString &readerProgram = readerExecutablePath());

// Fills every table of an import's copy from its columns at once, for
// those that read the copy whole (tools, tests). Throws DatabaseError.
void fillTables(const ImportResult &imported);

// The image and the columns the reader sends may each be at most this many
// times the file's size (plus a little), checked before any memory is given
// to them. Text takes less room than in the file, but a number of one byte
// in the file is eight in the columns: a row of small numbers alone grows
// about eightfold, and twice that is left for the rest.
inline constexpr qint64 kMaxImageRatio = 16;


} // namespace kelvane
