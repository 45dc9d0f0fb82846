// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/child/ReadingSandbox.h"

#include "platform/child/Landlock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kelvane::platform {

namespace {

struct FilterDeleter {
    scmp_filter_ctx ctx;
    ~FilterDeleter() { seccomp_release(ctx); }
};

// A list of what may be done rather than of what may not: a call the
// kernel adds later is refused too.
bool loadFilter(std::initializer_list<int> outputs, std::string *error)
{
    scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (!ctx) {
        *error = "filtre d'appels système indisponible";
        return false;
    }
    const FilterDeleter release{ctx};
    bool complete = true;
    auto rule = [&](std::uint32_t action, int syscall, auto... conditions) {
        const unsigned count = sizeof...(conditions);
        complete = seccomp_rule_add(ctx, action, syscall, count, conditions...) == 0 && complete;
    };
    auto allow = [&](int syscall, auto... conditions) { rule(SCMP_ACT_ALLOW, syscall, conditions...); };

    // Opening for reading only: a flag that writes, creates or truncates
    // refuses the call, whatever Landlock allows.
    // O_TMPFILE carries O_DIRECTORY, which opening a folder to list it
    // sets alone: only its own bit counts.
    constexpr scmp_datum_t kWriting = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND | (O_TMPFILE & ~O_DIRECTORY);
    allow(SCMP_SYS(openat), SCMP_A2(SCMP_CMP_MASKED_EQ, kWriting, 0));
    allow(SCMP_SYS(open), SCMP_A1(SCMP_CMP_MASKED_EQ, kWriting, 0));
    // Reading files and folders, and what they are.
    for (int call : {SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(readv), SCMP_SYS(lseek), SCMP_SYS(close),
                     SCMP_SYS(fstat), SCMP_SYS(newfstatat), SCMP_SYS(statx), SCMP_SYS(stat), SCMP_SYS(lstat),
                     SCMP_SYS(access), SCMP_SYS(faccessat), SCMP_SYS(faccessat2), SCMP_SYS(readlink),
                     SCMP_SYS(readlinkat), SCMP_SYS(getdents64), SCMP_SYS(fcntl), SCMP_SYS(getcwd)})
        allow(call);
    // Memory.
    for (int call :
         {SCMP_SYS(brk), SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(mprotect), SCMP_SYS(madvise)})
        allow(call);
    // Threads, and only threads: a clone that would make a process is
    // refused. clone3 passes its flags in memory the filter cannot read;
    // ENOSYS makes the C library fall back to clone.
    allow(SCMP_SYS(clone), SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD));
    rule(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3));
    for (int call : {SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(rseq), SCMP_SYS(set_tid_address),
                     SCMP_SYS(sched_getaffinity), SCMP_SYS(sched_yield), SCMP_SYS(eventfd2), SCMP_SYS(poll),
                     SCMP_SYS(ppoll), SCMP_SYS(membarrier)})
        allow(call);
    // The answer, and libraries' chatter.
    for (int fd : outputs)
        allow(SCMP_SYS(write), SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(fd)));
    // Time, identity, randomness: read only.
    for (int call : {SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres), SCMP_SYS(gettimeofday), SCMP_SYS(nanosleep),
                     SCMP_SYS(clock_nanosleep), SCMP_SYS(getpid), SCMP_SYS(gettid), SCMP_SYS(getuid), SCMP_SYS(geteuid),
                     SCMP_SYS(getgid), SCMP_SYS(getegid), SCMP_SYS(getrandom), SCMP_SYS(uname), SCMP_SYS(sysinfo),
                     SCMP_SYS(getrusage)})
        allow(call);
    // Signals within this process only, and ending.
    for (int call : {SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn), SCMP_SYS(sigaltstack),
                     SCMP_SYS(alarm), SCMP_SYS(exit), SCMP_SYS(exit_group)})
        allow(call);
    allow(SCMP_SYS(tgkill), SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(getpid())));
    // Its own limits may be read, and lowered (the kernel refuses raising).
    allow(SCMP_SYS(prlimit64), SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(0)));
    if (!complete) {
        *error = "filtre d'appels système incomplet";
        return false;
    }
    if (seccomp_load(ctx) != 0) {
        *error = "filtre d'appels système refusé par le système";
        return false;
    }
    return true;
}

} // namespace

bool enterReadingSandbox(const std::vector<std::string> &readable, std::initializer_list<int> outputs,
                         std::string *error)
{
    const rlimit none{0, 0};
    setrlimit(RLIMIT_FSIZE, &none);

    const LandlockOutcome landlock = confineToReading(readable);
    switch (landlock.kind) {
    case LandlockOutcome::Confined:
        break;
    case LandlockOutcome::Unavailable:
        std::fputs("Landlock absent de ce noyau : seul le filtre d'appels système confine ce programme\n", stderr);
        break;
    case LandlockOutcome::Failed:
        *error = "Landlock : " + landlock.error;
        return false;
    }
    // Landlock sets it when present; the filter needs it either way.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        *error = "PR_SET_NO_NEW_PRIVS refusé";
        return false;
    }
    return loadFilter(outputs, error);
}

} // namespace kelvane::platform
