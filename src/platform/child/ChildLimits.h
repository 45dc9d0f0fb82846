// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace kelvane::platform {

// What a helper process may use, set on itself first thing, before it reads
// anything hostile. The parent keeps its own deadline and kills the helper
// at it; these limits are the backstop if the parent goes away.
struct ChildLimits {
    std::int64_t memoryBytes = 0; // address space; 0: no limit
    unsigned seconds = 0;         // of the whole run, CPU and wall clock; 0: no limit
};

// Applies limits, forbids core files and empties the environment, so that
// no library reads its settings from there.
void applyChildLimits(const ChildLimits &limits);

// For a helper that does one task after another (a file each): the next
// task may take seconds more, CPU and wall clock. 0 lifts the limit
// between tasks. Allowed in the sandbox.
void limitNextTask(unsigned seconds);

} // namespace kelvane::platform
