#pragma once

#include "Sqlite.h"

#include <QString>

namespace kelvane {

// Limits put on the reader process; a file that needs more is taken as damaged.
struct ImportLimits {
    int timeoutMs = 60000;
    qint64 memoryBytes = qint64(2) * 1024 * 1024 * 1024;
};

struct ImportResult {
    SqliteDb db;        // in-memory SQLite database holding every user table of the file
    QString error;      // French text for the user when db is null
    bool ok() const { return db != nullptr; }
};

// Reads every user table of a Jet 4 file into an in-memory SQLite database.
// libmdb never runs in this process: the reader executable next to the
// program does the reading under a time and memory limit.
//
// Tables keep their names and column names; columns are declared TEXT,
// INTEGER, BOOLEAN (0/1, never null), DATETIME (text yyyy-MM-ddTHH:mm:ss)
// or OTHER (kinds we do not read: always null). Rows keep the file's order
// (rowid 1, 2, ... in file order).
ImportResult importJet4File(const QString &path, const ImportLimits &limits = {});

// The same through another reader executable (tests put stand-ins in its place).
ImportResult importJet4File(const QString &path, const ImportLimits &limits, const QString &readerProgram);

// Path of the reader executable: beside the running program, else in
// ../libexec/kelvane from its folder.
QString readerExecutablePath();

} // namespace kelvane
