// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kelvane::fulltext {

// A document's PDF opened for the preview under the indexer's rule: a
// regular file whose canonical path lies inside the folder doc. The file
// is opened without blocking and without following a last link, so that a
// FIFO, a device or a link swapped in after the check is refused at once
// rather than read; the descriptor is then handed to the page drawer, which
// reads the very file that was checked. Nothing here reads the file's
// bytes.
class PreviewFile {
public:
    PreviewFile() = default;
    PreviewFile(const PreviewFile &) = delete;
    PreviewFile &operator=(const PreviewFile &) = delete;
    PreviewFile(PreviewFile &&other) noexcept;
    PreviewFile &operator=(PreviewFile &&other) noexcept;
    ~PreviewFile();

    // path is absolute or relative to referenceFolder; a file larger than
    // maxBytes is refused too. On refusal, isOpen() is false and error()
    // says why, in French.
    static PreviewFile open(const QString &referenceFolder, const QString &path, qint64 maxBytes);

    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; } // close-on-exec; -1 when refused
    qint64 size() const { return m_size; }
    const QString &error() const { return m_error; }

private:
    static PreviewFile refused(const QString &reason);

    int m_fd = -1;
    qint64 m_size = 0;
    QString m_error;
};

} // namespace kelvane::fulltext
