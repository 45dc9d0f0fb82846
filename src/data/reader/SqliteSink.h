// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/reader/ColumnSink.h"
#include "data/reader/TableReader.h"
#include "data/Sqlite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane::reader {

// The in-memory SQLite database that holds the tables' definitions, with no
// rows: those travel as columns, and the program copies a table's rows
// into its copy only when a query first reads it. Creating the tables here
// also refuses names a damaged catalog repeats.
class SqliteSink
{
public:
    explicit SqliteSink(std::int64_t maxBytes);

    void createTable(const std::string &name, const std::vector<ColumnInfo> &columns);

    // Commits and writes the OK line, the database image and then the
    // columns to the protocol output, or the columns first into the memory
    // file columnsFd when there is one.
    void finishAndSend(const ColumnSink &columns, int columnsFd);

private:
    void exec(const char *sql);
    [[noreturn]] void failSqlite(const char *what);

    SqliteDb m_db;
};

} // namespace kelvane::reader
