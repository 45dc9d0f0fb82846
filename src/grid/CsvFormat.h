// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DatasetRows.h"
#include "grid/OutputBuffer.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <atomic>

// The semicolon-separated text a dataset is exported to: Windows-1252,
// CR LF after every line. So that no value can break a line or add a field,
// every ";" becomes ".," CR becomes "|" and LF a blank. So that no value
// runs as a spreadsheet formula, one beginning with =, +, -, @, TAB or CR
// gets a leading apostrophe; one beginning with a double quote is quoted,
// its quotes doubled. Every other value is written unquoted.
namespace kelvane::csv {

// A name or value with its separators and line breaks replaced (not yet
// encoded, before the formula and quote mends).
QString cleaned(const QString &value);

// One encoded line, CR LF included.
QByteArray line(const QStringList &values);

// The header (every field of rows, in order) then every row, through out,
// flushed at the end and when stopped (what was written before a stop or a
// failure reaches the destination). Stops between records when *stop
// becomes true. On failure or stop returns false and sets *error to the
// reason, in French; out keeps the failure's error number.
bool write(const DatasetRows &rows, OutputBuffer &out, const std::atomic_bool *stop = nullptr,
           QString *error = nullptr);
// The same through a buffer of its own on the device.
bool write(const DatasetRows &rows, QIODevice &out, const std::atomic_bool *stop = nullptr,
           QString *error = nullptr);

// The same into the file at path, atomically: the text goes to a temporary
// file beside it, which replaces the file only once everything is written
// and flushed. On failure or stop the previous file, if any, is intact and
// no partial file remains; *error says why, in French. A path naming a
// folder is refused; one naming something else that is not a regular file
// (a device, a pipe), or anything under /dev or /proc (/dev/stdout), is
// written straight into, appended to, never replaced.
bool writeFile(const DatasetRows &rows, const QString &path, const std::atomic_bool *stop = nullptr,
               QString *error = nullptr);

} // namespace kelvane::csv
