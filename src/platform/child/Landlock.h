// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace kelvane::platform {

// Landlock, the kernel's own confinement of a process that has no
// privileges: where seccomp sees only a call's numbers, Landlock sees the
// file a path leads to, so that a helper that must still open files (the
// page drawer reads the system's fonts) can be held to a few folders.
struct LandlockOutcome {
    enum Kind {
        Confined,    // in force from here on, for this thread and the threads it starts
        Unavailable, // the kernel has no Landlock, or it is turned off
        Failed,      // the kernel refused the rules: error says why
    };
    Kind kind = Unavailable;
    int abi = 0; // the kernel's Landlock version, 0 when unavailable
    std::string error;
};

// Confines the calling thread, and every thread it starts afterwards, to
// reading the files and folders below readable (those absent are left
// out): nothing written, created, removed or renamed anywhere, no program
// started from a file; from Landlock version 4, no TCP port bound or
// connected to; from version 6, no signal sent and no abstract socket
// reached outside this process. Must be called before the process starts
// a thread, which would otherwise stay free. Sets PR_SET_NO_NEW_PRIVS,
// which Landlock needs.
LandlockOutcome confineToReading(const std::vector<std::string> &readable);

} // namespace kelvane::platform
