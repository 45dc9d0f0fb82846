// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace kelvane::fulltext {

// A page's text as the index keeps it: its UTF-8 deflated by zlib, after
// its length in 4 bytes (big-endian). The words' index holds no text of
// its own, and the generated pages of the benchmarks pack to 0.4 of their UTF-8.
QByteArray packedText(const QString &text);

// The text back. False when the bytes are no text packed so, which in the
// index is damage: too short, a length past any page's or other than the
// one unpacked, a broken or overlong stream, or no UTF-8.
bool unpackText(const char *data, qsizetype size, QString *text);

// kelvane_text(packed): the text of a packed page, for the statements that
// tell FTS5 which words a page had; an error of code SQLITE_CORRUPT for
// bytes that do not unpack. False when it cannot be registered.
bool registerTextFunction(sqlite3 *db);

} // namespace kelvane::fulltext
