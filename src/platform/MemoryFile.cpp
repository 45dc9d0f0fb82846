// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MemoryFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace kelvane::platform {

std::unique_ptr<MemoryFile> MemoryFile::create(const char *name, qint64 maxBytes)
{
    const int fd = memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<MemoryFile> file(new MemoryFile(fd, maxBytes));
    // Sized once, sparse (memory is taken only as it is written): whatever
    // the helper does, it cannot make the file larger than allowed.
    if (maxBytes <= 0 || ftruncate(fd, maxBytes) != 0 || fcntl(fd, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK) != 0)
        return nullptr;
    return file;
}

MemoryFile::~MemoryFile()
{
    if (m_map)
        munmap(m_map, std::size_t(m_size));
    close(m_fd);
}

bool MemoryFile::map(qint64 size)
{
    if (m_map || size <= 0 || size > m_maxBytes)
        return false;
    // Refused while any process still maps it writable.
    if (fcntl(m_fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        return false;
    void *map = mmap(nullptr, std::size_t(size), PROT_READ, MAP_SHARED | MAP_POPULATE, m_fd, 0);
    if (map == MAP_FAILED)
        return false;
    m_map = map;
    m_size = size;
    return true;
}

} // namespace kelvane::platform
