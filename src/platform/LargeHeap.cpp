// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LargeHeap.h"

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kelvane::platform {

namespace {

#if defined(__GLIBC__)
constexpr std::uintptr_t LargePage = std::uintptr_t(2) << 20;

// Asks for 2 MB pages over the whole large pages inside the block.
void adviseLargePages(void *data, std::size_t size)
{
#if defined(MADV_HUGEPAGE)
    const auto start = (reinterpret_cast<std::uintptr_t>(data) + LargePage - 1) & ~(LargePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(LargePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}
#endif

} // namespace

void reserveLargeHeap(std::size_t bytes)
{
#if defined(__GLIBC__)
    if (bytes == 0)
        return;
    // One heap for every thread; blocks up to the largest threshold the
    // library takes come from it; nothing is given back while running.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, int(bytes));
    // Grows the heap by bytes at once: a block larger than what is left
    // makes the library extend it, with bytes of padding, in one region
    // the advice then covers (a region grown later would not be covered).
    mallopt(M_TOP_PAD, int(bytes));
    void *const before = sbrk(0);
    void *volatile block = std::malloc(1 << 20); // volatile: the pair is not optimised away
    std::free(block);
    void *const after = sbrk(0);
    mallopt(M_TOP_PAD, 1 << 20);
    if (before != reinterpret_cast<void *>(-1) && after > before)
        adviseLargePages(before, std::size_t(static_cast<char *>(after) - static_cast<char *>(before)));
#else
    (void)bytes;
#endif
}

} // namespace kelvane::platform
