// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/reader/Failure.h"

#include "data/reader/ReaderProtocol.h"

#include <cerrno>
#include <unistd.h>

namespace kelvane::reader {

namespace {
int protocolFd = 1;
}

void setProtocolFd(int fd)
{
    protocolFd = fd;
}

void writeProtocol(const void *data, std::size_t size)
{
    auto *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t written = ::write(protocolFd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            _exit(kExitError); // the reader of our output is gone
        }
        bytes += written;
        size -= std::size_t(written);
    }
}

void fail(const char *code, const std::string &detail)
{
    std::string line = std::string(kMagic) + ' ' + kErr + ' ' + code + ' ';
    for (char c : detail)
        line += (c == '\n' || c == '\r') ? ' ' : c;
    line += '\n';
    writeProtocol(line.data(), line.size());
    _exit(kExitError);
}

void failDamaged(const std::string &detail)
{
    fail(kDamaged, detail);
}

} // namespace kelvane::reader
