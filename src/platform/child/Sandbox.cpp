#include "platform/child/Sandbox.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <seccomp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kelvane::platform {

namespace {

struct FilterDeleter {
    scmp_filter_ctx ctx;
    ~FilterDeleter() { seccomp_release(ctx); }
};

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
    // libraries: allowed on descriptors only, never on a path.
    allow(SCMP_SYS(newfstatat), SCMP_A3(SCMP_CMP_EQ, AT_EMPTY_PATH));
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

    if (seccomp_load(ctx) != 0) {
        *error = "filtre d'appels système refusé par le système";
        return false;
    }
    return true;
}

} // namespace kelvane::platform
