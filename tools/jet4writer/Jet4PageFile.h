// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Jet4Format.h"

#include <QSaveFile>
#include <QString>

namespace jet4::detail {

// The file being written, page by page. Pages are appended at the end
// (buffered, so a large table costs few system calls); a page reserved
// earlier can be filled in later, once what it points to is known. Nothing
// replaces the file at the path until commit().
class PageFile
{
public:
    explicit PageFile(const QString &path);

    bool open(QString *error);
    std::uint32_t pageCount() const { return m_count; }
    // Appends `count` zero pages and returns the number of the first.
    std::uint32_t reserve(std::uint32_t count = 1);
    std::uint32_t append(const Page &page);
    // Overwrites a page that already exists.
    void put(std::uint32_t number, const Page &page);
    bool commit(QString *error);

private:
    bool flush();

    QSaveFile m_file;
    Bytes m_pending;            // pages not yet handed to the file
    std::uint32_t m_flushed = 0; // pages already in the file
    std::uint32_t m_count = 0;
    bool m_failed = false;
};

} // namespace jet4::detail
