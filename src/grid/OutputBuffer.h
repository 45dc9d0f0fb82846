// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QFileDevice;
class QIODevice;

namespace kelvane {

// Gathers output and hands it on in large pieces: a system call per field
// or line made exports several times slower than the text they write. The
// destination is a device or a file descriptor; the first failure is kept
// (its error number and text) and everything after it is dropped, so that
// a writer checks once, after flush(). Nothing is written on destruction:
// an unflushed buffer is output that was not asked for.
class OutputBuffer {
public:
    static constexpr qsizetype Capacity = qsizetype(1) << 16;

    explicit OutputBuffer(QIODevice &device);
    explicit OutputBuffer(int fd);
    OutputBuffer(const OutputBuffer &) = delete;
    OutputBuffer &operator=(const OutputBuffer &) = delete;

    void append(QByteArrayView bytes)
    {
        m_data.append(bytes);
        flushIfFull();
    }
    // For writers that build their text in place; call flushIfFull() after.
    QByteArray &data() { return m_data; }
    void flushIfFull()
    {
        if (m_data.size() >= Capacity)
            flush();
    }
    // Hands everything gathered to the destination; false once anything
    // failed, now or before.
    bool flush();

    bool ok() const { return m_errorNumber < 0; }
    // The failure's error number (0 when the system gave none), -1 while
    // everything went through.
    int errorNumber() const { return m_errorNumber; }
    // The failure in the user's language, "" while everything went through.
    QString errorText() const;

private:
    bool writeToDevice();
    bool writeToDescriptor();
    void fail(int errorNumber, const QString &systemText = {});

    QIODevice *m_device = nullptr;
    QFileDevice *m_file = nullptr;
    int m_fd = -1;
    QByteArray m_data;
    int m_errorNumber = -1;
    QString m_systemText;
};

} // namespace kelvane
