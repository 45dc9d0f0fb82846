// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

namespace kelvane::reader {

// The descriptor the protocol is written to: a copy of the original stdout,
// so that libmdb's own printf chatter (sent to a /dev/null stdout) cannot
// corrupt it.
void setProtocolFd(int fd);
void writeProtocol(const void *data, std::size_t size);

// Writes the ERR line and ends the process at once. Used from inside libmdb
// callbacks too, where no C++ exception may unwind through C frames.
[[noreturn]] void fail(const char *code, const std::string &detail);
[[noreturn]] void failDamaged(const std::string &detail);

} // namespace kelvane::reader
