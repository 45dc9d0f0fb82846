// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

#include <memory>

namespace kelvane::platform {

// A file in memory that a helper process fills and this process then reads
// in place, instead of the bytes being copied through a pipe. Created here
// at its largest allowed size (which it can never exceed, nor shrink from)
// and handed to the helper by its descriptor; once the helper is gone, it
// is sealed against any change and mapped read-only.
class MemoryFile {
public:
    // Null when the system cannot make one.
    static std::unique_ptr<MemoryFile> create(const char *name, qint64 maxBytes);
    ~MemoryFile();
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    // For the helper; closed on exec in any other child.
    int fd() const { return m_fd; }
    // Seals the file and maps its first size bytes (at most the largest
    // size); false when it cannot, or size is out of range.
    bool map(qint64 size);
    // What map() made readable, aligned on a page.
    QByteArrayView bytes() const { return {static_cast<const char *>(m_map), m_size}; }

private:
    MemoryFile(int fd, qint64 maxBytes) : m_fd(fd), m_maxBytes(maxBytes) {}

    int m_fd = -1;
    qint64 m_maxBytes = 0;
    void *m_map = nullptr;
    qint64 m_size = 0;
};

} // namespace kelvane::platform
