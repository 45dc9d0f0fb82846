// SPDX-License-Identifier: GPL-3.0-or-later
#include "Jet4DataPage.h"

#include <cstring>

namespace jet4::detail {

DataPage::DataPage(std::uint32_t owner)
    : m_owner(owner)
{
}

bool DataPage::fits(std::size_t rowSize) const
{
    return m_rows < MaxRows && std::size_t(m_top) >= rowSize + HeaderSize + 2 * std::size_t(m_rows + 1);
}

void DataPage::add(const std::uint8_t *row, std::size_t size)
{
    m_top -= int(size);
    std::memcpy(m_page.data() + m_top, row, size);
    put16(m_page.data() + HeaderSize + 2 * m_rows, std::uint32_t(m_top));
    ++m_rows;
}

const Page &DataPage::finish()
{
    std::uint8_t *p = m_page.data();
    p[0] = PageData;
    p[1] = 0x01;
    put16(p + 2, std::uint32_t(m_top - HeaderSize - 2 * m_rows));
    put32(p + 4, m_owner);
    put16(p + 12, std::uint32_t(m_rows));
    return m_page;
}

void DataPage::clear()
{
    m_page.fill(0);
    m_rows = 0;
    m_top = PageSize;
}

} // namespace jet4::detail
