#pragma once

#include "DatasetRows.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <atomic>

// The semicolon-separated text a dataset is exported to: Windows-1252,
// CR LF after every line, no quoting. So that no value can break a line or
// add a field, every ";" becomes ".,", CR becomes "|" and LF a blank.
namespace kelvane::csv {

// A name or value as it is written (not yet encoded).
QString cleaned(const QString &value);

// One encoded line, CR LF included.
QByteArray line(const QStringList &values);

// The header (every field of rows, in order) then every row. A file device
// is flushed after each field, so a failure keeps what was written. Stops
// between records when *stop becomes true. On failure or stop returns false
// and sets *error to the reason, in French.
bool write(const DatasetRows &rows, QIODevice &out, const std::atomic_bool *stop = nullptr,
           QString *error = nullptr);

} // namespace kelvane::csv
