#pragma once

namespace kelvane {

// Ends kelvane-query once its output is written: stdout and stderr are
// flushed, then the process exits without freeing what it is about to lose
// anyway (the kernel closes the database and releases its lock). A failed
// write of the output turns a success into 1.
[[noreturn]] void endProcess(int code);

} // namespace kelvane
