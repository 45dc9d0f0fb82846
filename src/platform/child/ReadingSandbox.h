// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace kelvane::platform {

// The sandbox of a helper that must still open files once it reads hostile
// input, and start threads: the page drawer, whose PDFs may name fonts
// they do not embed and whose large images Qt converts in several threads.
// enterSandbox() (Sandbox.h) is too tight for it.
//
// From here on the process may read the files below readable and nothing
// else (Landlock, where the kernel has it), and whatever the kernel: it
// cannot open a file for writing, create, remove, rename or change one,
// start a program, fork, make a socket, trace or signal another process;
// it writes only to outputs. Refused calls fail with EPERM. Call it before
// the first thread starts. Where the kernel has no Landlock, says so once
// on standard error and keeps the rest. Returns false, with the French
// reason in error, if the confinement cannot be set.
bool enterReadingSandbox(const std::vector<std::string> &readable, std::initializer_list<int> outputs,
                         std::string *error);

} // namespace kelvane::platform
