// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/child/Landlock.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// The kernel headers of older systems (Debian 12's describe version 2)
// lack what later versions added; the values are the kernel's, and each is
// used only once the running kernel says it knows it.
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14) // version 3
#endif
#ifndef LANDLOCK_ACCESS_FS_IOCTL_DEV
#define LANDLOCK_ACCESS_FS_IOCTL_DEV (1ULL << 15) // version 5
#endif
#ifndef LANDLOCK_ACCESS_NET_BIND_TCP
#define LANDLOCK_ACCESS_NET_BIND_TCP (1ULL << 0) // version 4
#endif
#ifndef LANDLOCK_ACCESS_NET_CONNECT_TCP
#define LANDLOCK_ACCESS_NET_CONNECT_TCP (1ULL << 1) // version 4
#endif
#ifndef LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET
#define LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET (1ULL << 0) // version 6
#endif
#ifndef LANDLOCK_SCOPE_SIGNAL
#define LANDLOCK_SCOPE_SIGNAL (1ULL << 1) // version 6
#endif

namespace kelvane::platform {

namespace {

// The kernel's landlock_ruleset_attr as of version 6; older headers
// declare only its first field. The kernel takes the prefix it knows,
// given its size.
struct RulesetAttr {
    std::uint64_t handledAccessFs = 0;
    std::uint64_t handledAccessNet = 0;
    std::uint64_t scoped = 0;
};

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

int landlockVersion()
{
    const long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return version < 0 ? 0 : int(version);
}

// Every right over files that this version of Landlock knows: whatever is
// handled and not granted below is refused.
std::uint64_t handledFileAccess(int abi)
{
    std::uint64_t access = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1; // version 1: execute to make-sym
    if (abi >= 2)
        access |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3)
        access |= LANDLOCK_ACCESS_FS_TRUNCATE;
    if (abi >= 5)
        access |= LANDLOCK_ACCESS_FS_IOCTL_DEV;
    return access;
}

LandlockOutcome failed(int abi, const char *what)
{
    return {LandlockOutcome::Failed, abi, std::string(what) + " : " + std::strerror(errno)};
}

} // namespace

LandlockOutcome confineToReading(const std::vector<std::string> &readable)
{
    const int abi = landlockVersion();
    if (abi <= 0)
        return {LandlockOutcome::Unavailable, 0, {}};

    RulesetAttr attr;
    attr.handledAccessFs = handledFileAccess(abi);
    std::size_t attrSize = sizeof attr.handledAccessFs;
    if (abi >= 4) {
        // Handled and granted to no port: neither bind nor connect.
        attr.handledAccessNet = LANDLOCK_ACCESS_NET_BIND_TCP | LANDLOCK_ACCESS_NET_CONNECT_TCP;
        attrSize = offsetof(RulesetAttr, scoped);
    }
    if (abi >= 6) {
        attr.scoped = LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET | LANDLOCK_SCOPE_SIGNAL;
        attrSize = sizeof attr;
    }
    const Descriptor ruleset(int(syscall(SYS_landlock_create_ruleset, &attr, attrSize, 0U)));
    if (ruleset.get() < 0)
        return failed(abi, "landlock_create_ruleset");

    for (const std::string &path : readable) {
        const Descriptor target(::open(path.c_str(), O_PATH | O_CLOEXEC));
        struct stat info { };
        if (target.get() < 0 || ::fstat(target.get(), &info) != 0)
            continue; // absent here, or out of reach already
        landlock_path_beneath_attr rule{};
        rule.parent_fd = target.get();
        // A folder's rights cover what is below it; a file takes only a
        // file's rights.
        rule.allowed_access = LANDLOCK_ACCESS_FS_READ_FILE;
        if (S_ISDIR(info.st_mode))
            rule.allowed_access |= LANDLOCK_ACCESS_FS_READ_DIR;
        if (syscall(SYS_landlock_add_rule, ruleset.get(), LANDLOCK_RULE_PATH_BENEATH, &rule, 0U) != 0)
            return failed(abi, "landlock_add_rule");
    }

    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return failed(abi, "PR_SET_NO_NEW_PRIVS");
    if (syscall(SYS_landlock_restrict_self, ruleset.get(), 0U) != 0)
        return failed(abi, "landlock_restrict_self");
    return {LandlockOutcome::Confined, abi, {}};
}

} // namespace kelvane::platform
