// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kelvane::reader {

// Jet 4 text (UTF-16LE, or "compressed": FF FE then runs of one-byte
// characters, a 0 byte switching between one- and two-byte runs) to UTF-8.
void appendJetText(const unsigned char *data, std::size_t size, std::string &out);

// A Jet date-time (days since 1899-12-30; for negative values the integer
// part is the day and the fraction's magnitude the time of day) as
// yyyy-MM-ddTHH:mm:ss; nothing for values outside years 100..9999.
std::optional<std::string> jetDateTime(double days);

} // namespace kelvane::reader
