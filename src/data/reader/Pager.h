// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace kelvane::reader {

// Every page of the file, whoever asks for it (our code or libmdb, whose
// page reads are routed here), goes through readPage(): a page at or past
// the end of the file ends the reader with a "damaged" error instead of
// libmdb's zero-filled page, which it silently takes as "no rows" or loops on.
void openPages(const char *path);   // fails (not a Jet 4 file / damaged) on a bad header or size
std::uint32_t pageCount();
void setDatabaseKey(std::uint32_t key);
void readPage(std::uint64_t page, unsigned char *buffer);

} // namespace kelvane::reader
