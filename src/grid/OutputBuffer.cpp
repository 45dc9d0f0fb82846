// SPDX-License-Identifier: GPL-3.0-or-later
#include "grid/OutputBuffer.h"

#include "grid/FileError.h"

#include <QFileDevice>
#include <QIODevice>

#include <cerrno>

#include <unistd.h>

namespace kelvane {

OutputBuffer::OutputBuffer(QIODevice &device)
    : m_device(&device), m_file(qobject_cast<QFileDevice *>(&device))
{
    m_data.reserve(Capacity + Capacity / 4);
}

OutputBuffer::OutputBuffer(int fd) : m_fd(fd)
{
    m_data.reserve(Capacity + Capacity / 4);
}

bool OutputBuffer::flush()
{
    if (ok() && !m_data.isEmpty())
        m_device ? writeToDevice() : writeToDescriptor();
    m_data.clear();
    return ok();
}

bool OutputBuffer::writeToDevice()
{
    errno = 0;
    if (m_device->write(m_data) != m_data.size()) {
        fail(errno, m_device->errorString());
        return false;
    }
    // A file device keeps what it is given in a buffer of its own: its
    // failure shows only once that reaches the system.
    errno = 0;
    if (m_file && !m_file->flush()) {
        fail(errno, m_file->errorString());
        return false;
    }
    return true;
}

bool OutputBuffer::writeToDescriptor()
{
    const char *next = m_data.constData();
    qsizetype left = m_data.size();
    while (left > 0) {
        const ssize_t done = ::write(m_fd, next, std::size_t(left));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
            return false;
        }
        if (done == 0) { // never for a file; a device that takes nothing is full
            fail(ENOSPC);
            return false;
        }
        next += done;
        left -= done;
    }
    return true;
}

void OutputBuffer::fail(int errorNumber, const QString &systemText)
{
    m_errorNumber = errorNumber;
    m_systemText = systemText;
}

QString OutputBuffer::errorText() const
{
    return ok() ? QString() : fileErrorText(m_errorNumber, m_systemText);
}

} // namespace kelvane
