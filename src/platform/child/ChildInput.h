// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace kelvane::platform {

// Reads exactly size bytes from standard input, where the parent hands a
// helper the file it must read; false when the input ends first.
bool readExactly(char *data, std::size_t size);

} // namespace kelvane::platform
