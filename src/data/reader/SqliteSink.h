#pragma once

#include "ColumnSink.h"
#include "Sqlite.h"
#include "TableReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane::reader {

// The in-memory SQLite database the tables are copied into, built for speed:
// one transaction, no journal, one prepared INSERT per table.
class SqliteSink
{
public:
    explicit SqliteSink(std::int64_t maxBytes);

    void beginTable(const std::string &name, const std::vector<ColumnInfo> &columns);
    void insertRow(const std::vector<Value> &values);
    void endTable();

    // Commits and writes the OK line, the database image and then the
    // columns to the protocol output.
    void finishAndSend(const ColumnSink &columns);

private:
    void exec(const char *sql);
    [[noreturn]] void failSqlite(const char *what);

    SqliteDb m_db;
    SqliteStatement m_insert;
};

} // namespace kelvane::reader
