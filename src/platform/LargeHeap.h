// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace kelvane::platform {

// A start builds tens of megabytes of rows, texts and trees in one go, and
// the kernel takes a fault for every 4 KB page first touched, which a
// virtual machine makes several times dearer. Called first thing in main():
// the heap is grown once by this many bytes (address space; memory only as
// it is used), the kernel is asked to back that region with 2 MB pages
// where it can, every thread allocates from it, and freed memory stays for
// reuse rather than going back to the system. Does nothing where the C
// library or the kernel cannot.
void reserveLargeHeap(std::size_t bytes);

} // namespace kelvane::platform
