#pragma once

#include "Sqlite.h"
#include "StringPool.h"

#include <QString>

#include <functional>
#include <future>
#include <memory>

namespace kelvane {

class Snapshot;

// The rows of one query made on a thread of its own while the thread that
// asked goes on with other work: the rows of the documents are the longest
// of a start. work (when given) makes them without the query, or gives
// null; the query then runs over a view of the copy that no other thread
// uses.
class ReadAhead {
public:
    using Work = std::function<std::shared_ptr<const Snapshot>()>;
    ReadAhead(SqliteDb view, const QString &sql, std::shared_ptr<StringPool> pool, Work work = {});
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
