// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/DocumentState.h"

#include <QByteArray>
#include <QString>

namespace kelvane::library {

// The file of a snapshot: a header line "KELVANE-DOCUMENTS 1 <count>", then
// one line per document, its seven fields separated by tabs, with
// backslash, tab, line feed and carriage return escaped. A plain line format
// reads 100,000 documents in a few milliseconds, where JSON would not.
QByteArray encodeSnapshot(const DocumentStates &documents);

// Reads what encodeSnapshot wrote; any other content (foreign header, wrong
// field count, bad escape, count not matching, invalid UTF-8) is refused
// with the French reason in *error.
bool decodeSnapshot(const QByteArray &bytes, DocumentStates *documents, QString *error);

} // namespace kelvane::library
