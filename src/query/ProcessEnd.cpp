#include "query/ProcessEnd.h"

#include <cstdio>

#include <unistd.h>

namespace kelvane {

void endProcess(int code)
{
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    std::fflush(stderr);
    _exit(written || code != 0 ? code : 1);
}

} // namespace kelvane
