#pragma once

#include "Sqlite.h"
#include "StringPool.h"

#include <QString>

#include <future>
#include <memory>

namespace kelvane {

class Snapshot;

// One query read to its end on a thread of its own, over a view of the
// copy that no other thread uses, while the thread that asked goes on with
// other work: the rows of the documents are the longest read of a start.
class ReadAhead {
public:
    ReadAhead(SqliteDb view, const QString &sql, std::shared_ptr<StringPool> pool);
    // Stops the read if it is still going, and waits for the thread.
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // Waits for the rows. Throws DatabaseError as running the query would.
    std::shared_ptr<const Snapshot> take();

private:
    SqliteDb m_view;
    std::future<std::shared_ptr<const Snapshot>> m_rows;
};

} // namespace kelvane
