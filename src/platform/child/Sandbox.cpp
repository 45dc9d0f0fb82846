// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/child/Sandbox.h"

#include "platform/child/Landlock.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <seccomp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <type_traits>
#include <ucontext.h>
#include <unistd.h>

namespace kelvane::platform {

namespace {

struct FilterDeleter {
    scmp_filter_ctx ctx;
    ~FilterDeleter() { seccomp_release(ctx); }
};

// The C library's fstat() is newfstatat(fd, "", buf, AT_EMPTY_PATH), and
// the filter cannot read the path: with AT_EMPTY_PATH and a path that is
// not empty, the call would stat any file by its name. So newfstatat
// traps here, where the path can be read: an empty one is served by the
// fstat call on the descriptor, which needs no path; anything else fails
// with EPERM. The handler cannot be replaced in the sandbox (rt_sigaction
// is refused), and SIGSYS blocked or ignored makes the kernel end the
// process instead.
void statDescriptorOnly(int, siginfo_t *info, void *context)
{
    const int savedErrno = errno;
    auto *state = static_cast<ucontext_t *>(context);
#if defined(__x86_64__)
    greg_t *args = state->uc_mcontext.gregs;
    const long fd = args[REG_RDI];
    const char *path = reinterpret_cast<const char *>(args[REG_RSI]);
    void *buffer = reinterpret_cast<void *>(args[REG_RDX]);
    const long flags = args[REG_R10];
    greg_t &result = args[REG_RAX];
#elif defined(__aarch64__)
    auto *args = state->uc_mcontext.regs;
    const long fd = long(args[0]);
    const char *path = reinterpret_cast<const char *>(args[1]);
    void *buffer = reinterpret_cast<void *>(args[2]);
    const long flags = long(args[3]);
    auto &result = args[0];
#else
#error "the trap of newfstatat reads the arguments of this processor's calls"
#endif
    long answer = -EPERM;
    if (info->si_syscall == SYS_newfstatat && (flags & AT_EMPTY_PATH) && path && path[0] == '\0')
        answer = syscall(SYS_fstat, fd, buffer) == 0 ? 0 : -errno;
    result = static_cast<std::remove_reference_t<decltype(result)>>(answer);
    errno = savedErrno;
}

} // namespace

bool enterSandbox(std::initializer_list<int> outputs, std::string *error)
{
    // No more descriptors, no files written, no processes.
    const rlimit none{0, 0};
    setrlimit(RLIMIT_FSIZE, &none);
    setrlimit(RLIMIT_NPROC, &none);
    const rlimit fewFiles{16, 16};
    setrlimit(RLIMIT_NOFILE, &fewFiles);

    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        *error = std::string("PR_SET_NO_NEW_PRIVS : ") + std::strerror(errno);
        return false;
    }
    // Below the filter, Landlock with nothing to read: should the filter
    // ever let an open through, the file stays closed; and no TCP port, no
    // signal or abstract socket outside, as far as the kernel's version goes.
    const LandlockOutcome landlock = confineToReading({});
    if (landlock.kind == LandlockOutcome::Failed) {
        *error = "Landlock : " + landlock.error;
        return false;
    }
    if (landlock.kind == LandlockOutcome::Unavailable)
        std::fputs("Landlock absent de ce noyau : seul le filtre d'appels système confine ce programme\n", stderr);
    // Everything not listed fails with EPERM rather than killing the
    // helper, so that a library's optional call cannot take it down.
    scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (!ctx) {
        *error = "filtre d'appels système indisponible";
        return false;
    }
    const FilterDeleter release{ctx};

    bool complete = true;
    auto allow = [&](int syscall, auto... conditions) {
        const unsigned count = sizeof...(conditions);
        complete = seccomp_rule_add(ctx, SCMP_ACT_ALLOW, syscall, count, conditions...) == 0 && complete;
    };
    // Reading the descriptors already open.
    for (int call : {SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(readv), SCMP_SYS(lseek), SCMP_SYS(fstat),
                     SCMP_SYS(close)})
        allow(call);
    // fstat is newfstatat(fd, "", ..., AT_EMPTY_PATH) in current C
    // libraries: served on descriptors only, never on a path.
    complete = seccomp_rule_add(ctx, SCMP_ACT_TRAP, SCMP_SYS(newfstatat), 0) == 0 && complete;
    // Memory.
    for (int call : {SCMP_SYS(brk), SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(mprotect),
                     SCMP_SYS(madvise), SCMP_SYS(futex)})
        allow(call);
    // The answer, and libraries' chatter.
    for (int fd : outputs)
        allow(SCMP_SYS(write), SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(fd)));
    // Ending, normally or by a signal to ourselves (abort, the alarm).
    for (int call : {SCMP_SYS(exit_group), SCMP_SYS(exit), SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigprocmask),
                     SCMP_SYS(getpid), SCMP_SYS(gettid), SCMP_SYS(clock_gettime)})
        allow(call);
    allow(SCMP_SYS(tgkill), SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(getpid())));
    // The time limit of the next task: the alarm, and this process's own
    // CPU limit, which only its soft value can move (limitNextTask).
    allow(SCMP_SYS(alarm));
    allow(SCMP_SYS(prlimit64), SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(0)), SCMP_A1(SCMP_CMP_EQ, scmp_datum_t(RLIMIT_CPU)));
    if (!complete) {
        *error = "filtre d'appels système incomplet";
        return false;
    }

    struct sigaction trap {};
    trap.sa_sigaction = statDescriptorOnly;
    trap.sa_flags = SA_SIGINFO;
    sigemptyset(&trap.sa_mask);
    if (sigaction(SIGSYS, &trap, nullptr) != 0) {
        *error = std::string("SIGSYS : ") + std::strerror(errno);
        return false;
    }
    if (seccomp_load(ctx) != 0) {
        *error = "filtre d'appels système refusé par le système";
        return false;
    }
    return true;
}

} // namespace kelvane::platform
