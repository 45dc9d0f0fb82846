// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kelvane {

// Notes that writing the output failed with this system error number, for
// output written past the standard library; endProcess() then tells it.
void noteOutputError(int errorNumber);

// Ends kelvane-query once its output is written: stdout and stderr are
// flushed, then the process exits without freeing what it is about to lose
// anyway (the kernel closes the database and releases its lock). A failed
// write of the output is told on standard error, in words, and turns a
// success into 1: a cut output must never pass for a whole one.
[[noreturn]] void endProcess(int code);

} // namespace kelvane
