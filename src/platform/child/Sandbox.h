// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <initializer_list>
#include <string>

namespace kelvane::platform {

// Once a helper holds what it reads and every library has done its own
// set-up, it needs nothing from the system but memory, reads of the
// descriptors it holds, writes of its answer and its time limits
// (limitNextTask). From here on it cannot gain privileges, open a file,
// make a socket or start a program (those calls fail with EPERM), nor write
// anywhere but to outputs; a file's attributes are read only through a
// descriptor it holds, never by a name. Installs a SIGSYS handler for
// that, which stays for the process's life. Returns false, with the French
// reason in error, if the filter cannot be set. Where the kernel has
// Landlock, it also holds the process to reading no file at all
// (Landlock.h), beneath the filter.
bool enterSandbox(std::initializer_list<int> outputs, std::string *error);

} // namespace kelvane::platform
