// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kelvane {
class Connection;

// One table as imported: "== name", the column names, then one line per row
// in file order, tab-separated; null as \N, text escaped (\\ \t \n \r),
// yes/no as 1/0, dates as yyyy-MM-ddTHH:mm:ss. Throws DatabaseError.
QString dumpTable(const Connection &connection, const QString &table);

} // namespace kelvane
