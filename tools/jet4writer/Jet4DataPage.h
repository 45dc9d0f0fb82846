// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Jet4Format.h"

namespace jet4::detail {

// A data page being filled: rows are stored downward from the end of the
// page, their offsets listed after the 14-byte header, in the order added.
class DataPage
{
public:
    static constexpr int HeaderSize = 14;
    static constexpr int MaxRows = 255; // a row number is one byte in page/row pointers
    static constexpr std::size_t MaxRowSize = PageSize - HeaderSize - 2;

    explicit DataPage(std::uint32_t owner = 0);

    bool fits(std::size_t rowSize) const;
    void add(const std::uint8_t *row, std::size_t size);
    int rowCount() const { return m_rows; }
    // The page with its header written (free space, owner, row count).
    const Page &finish();
    void clear();

private:
    Page m_page{};
    std::uint32_t m_owner;
    int m_rows = 0;
    int m_top = PageSize; // start of the lowest row stored
};

} // namespace jet4::detail
