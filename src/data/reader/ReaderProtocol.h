// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What kelvane-mdbreader writes on its standard output, read back by
// importJet4File(). One header line, then (on success) the database image,
// which defines the tables and holds no rows, and the tables' rows as
// columns (ColumnStream.h):
//   KELVANE-MDB 3 OK <image bytes> <column bytes>\n<SQLite database><columns>
//   KELVANE-MDB 3 ERR <code> <French detail on one line>\n
// With --columns-fd=<number>, a memory file the parent made at least that
// large, the columns are in that file, from its start, instead of after
// the image.
namespace kelvane::reader {

inline constexpr char kMagic[] = "KELVANE-MDB 3";
inline constexpr char kOk[] = "OK";
inline constexpr char kErr[] = "ERR";

// Error codes
inline constexpr char kNotJet4[] = "not-jet4";
inline constexpr char kDamaged[] = "damaged";
inline constexpr char kUnreadable[] = "unreadable";
inline constexpr char kInternal[] = "internal";

// Exit status that goes with an ERR line.
inline constexpr int kExitError = 2;

// Options: --max-memory=<bytes> --max-seconds=<seconds>, --fd=<number>
// for a file already opened by the parent (instead of a path), and
// --columns-fd=<number> (above). A command line with anything else, or a
// number not whole or out of its range, is answered with an ERR internal
// line (ChildOptions.h).
inline constexpr char kMaxMemoryOption[] = "--max-memory=";
inline constexpr char kMaxSecondsOption[] = "--max-seconds=";
inline constexpr char kFdOption[] = "--fd=";
inline constexpr char kColumnsFdOption[] = "--columns-fd=";

} // namespace kelvane::reader
