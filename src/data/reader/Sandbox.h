#pragma once

namespace kelvane::reader {

// Once the file is open and every library has done its own set-up, the
// reader needs nothing from the system but memory, reads of the files it
// holds and writes of its answer. From here on it cannot gain privileges,
// open a file, make a socket or start a program (those calls fail with
// EPERM), nor write anywhere but to protocolFd, standard output and
// standard error. Fails (internal error) if the filter cannot be set.
void enterSandbox(int protocolFd);

} // namespace kelvane::reader
