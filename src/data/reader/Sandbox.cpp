#include "Sandbox.h"

#include "Failure.h"
#include "ReaderProtocol.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <seccomp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kelvane::reader {

namespace {

struct FilterDeleter {
    scmp_filter_ctx ctx;
    ~FilterDeleter() { seccomp_release(ctx); }
};

void allow(scmp_filter_ctx ctx, int syscall)
{
    if (seccomp_rule_add(ctx, SCMP_ACT_ALLOW, syscall, 0) != 0)
        fail(kInternal, "filtre d'appels système incomplet");
}

template <typename... Conditions>
void allowIf(scmp_filter_ctx ctx, int syscall, Conditions... conditions)
{
    if (seccomp_rule_add(ctx, SCMP_ACT_ALLOW, syscall, unsigned(sizeof...(conditions)), conditions...) != 0)
        fail(kInternal, "filtre d'appels système incomplet");
}

} // namespace

void enterSandbox(int protocolFd)
{
    // No more descriptors, no files written, no processes.
    const rlimit none{0, 0};
    setrlimit(RLIMIT_FSIZE, &none);
    setrlimit(RLIMIT_NPROC, &none);
    const rlimit fewFiles{16, 16};
    setrlimit(RLIMIT_NOFILE, &fewFiles);

    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        fail(kInternal, std::string("PR_SET_NO_NEW_PRIVS : ") + std::strerror(errno));
    // Everything not listed fails with EPERM rather than killing the
    // reader, so that a library's optional call cannot take it down.
    scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (!ctx)
        fail(kInternal, "filtre d'appels système indisponible");
    const FilterDeleter release{ctx};

    // Reading the pages of the open file.
    for (int call : {SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(readv), SCMP_SYS(lseek), SCMP_SYS(fstat),
                     SCMP_SYS(close)})
        allow(ctx, call);
    // fstat is newfstatat(fd, "", ..., AT_EMPTY_PATH) in current C
    // libraries: allowed on descriptors only, never on a path.
    allowIf(ctx, SCMP_SYS(newfstatat), SCMP_A3(SCMP_CMP_EQ, AT_EMPTY_PATH));
    // Memory.
    for (int call : {SCMP_SYS(brk), SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(mprotect),
                     SCMP_SYS(madvise), SCMP_SYS(futex)})
        allow(ctx, call);
    // The answer, and libraries' chatter (standard output is /dev/null).
    for (int fd : {protocolFd, 1, 2})
        allowIf(ctx, SCMP_SYS(write), SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(fd)));
    // Ending, normally or by a signal to ourselves (abort, the alarm).
    for (int call : {SCMP_SYS(exit_group), SCMP_SYS(exit), SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigprocmask),
                     SCMP_SYS(getpid), SCMP_SYS(gettid), SCMP_SYS(clock_gettime)})
        allow(ctx, call);
    allowIf(ctx, SCMP_SYS(tgkill), SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(getpid())));

    if (seccomp_load(ctx) != 0)
        fail(kInternal, "filtre d'appels système refusé par le système");
}

} // namespace kelvane::reader
