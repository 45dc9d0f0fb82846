// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/child/ChildLimits.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace kelvane::platform {

void applyChildLimits(const ChildLimits &limits)
{
    if (limits.memoryBytes > 0) {
        const rlimit memory{rlim_t(limits.memoryBytes), rlim_t(limits.memoryBytes)};
        setrlimit(RLIMIT_AS, &memory);
    }
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (limits.seconds > 0) {
        alarm(limits.seconds);
        const rlimit cpu{limits.seconds, limits.seconds + 1};
        setrlimit(RLIMIT_CPU, &cpu);
    }
    clearenv();
}

void limitNextTask(unsigned seconds)
{
    alarm(seconds);
    // The CPU limit counts from the start of the process: the next task's
    // share is added to what the earlier ones used. Only the soft limit
    // moves: a hard one could not be raised again for the task after.
    rlimit cpu{};
    if (getrlimit(RLIMIT_CPU, &cpu) != 0)
        return;
    cpu.rlim_cur = cpu.rlim_max;
    timespec used{};
    if (seconds > 0 && clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) == 0)
        cpu.rlim_cur = std::min(cpu.rlim_max, rlim_t(used.tv_sec) + 1 + seconds);
    setrlimit(RLIMIT_CPU, &cpu);
}

} // namespace kelvane::platform
