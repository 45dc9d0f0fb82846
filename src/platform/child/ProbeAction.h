// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace kelvane::platform {

// For the tests of a sandbox only, as probeOpen() (ProbeOpen.h): a helper's
// test build takes this option and, once in its sandbox, does what it asks
// instead of its work, and answers with the outcome. The request is
// "<action>:<argument>":
//   open:PATH     open PATH for reading        create:PATH   create PATH
//   write:PATH    open PATH for writing        mkdir:PATH    make the folder PATH
//   unlink:PATH   remove PATH                  rename:PATH   rename PATH to PATH.renamed
//   chmod:PATH    make PATH writable by all    stat:PATH     stat PATH (by its path)
//   connect:PORT  connect to 127.0.0.1:PORT    exec:PATH     run PATH in place of the helper
//   fork:         start a process              thread:       start and join a thread
//   ptrace:PID    attach to PID                kill:PID      send PID the null signal
//   statat:PATH   stat PATH as fstat would, flag AT_EMPTY_PATH with a path
//   fstat:FD      stat the open descriptor FD
//   list:PATH     list the folder PATH
inline constexpr char kProbeOption[] = "--probe=";

// "permis", or "refusé : " and the system's reason; "action inconnue" for
// a request not understood.
std::string probeAction(const std::string &request);

} // namespace kelvane::platform
