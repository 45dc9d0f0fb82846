// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <sqlite3.h>

namespace kelvane {

struct SqliteCloser {
    void operator()(sqlite3 *db) const noexcept { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt *stmt) const noexcept { sqlite3_finalize(stmt); }
};

// Owning handles: nothing outlives its owner.
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

} // namespace kelvane
