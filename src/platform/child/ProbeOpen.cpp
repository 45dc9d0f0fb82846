// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/child/ProbeOpen.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kelvane::platform {

std::string probeOpen(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return "ouverture permise";
    }
    return std::string("ouverture refusée : ") + std::strerror(errno);
}

} // namespace kelvane::platform
