// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Jet4TableLayout.h"

#include <QList>
#include <QVariant>

namespace jet4::detail {

// Turns one row of values into the bytes of a Jet 4 row: column count,
// fixed area, variable data, offset table (reversed), variable count and
// the null mask, where yes/no values live.
class RowEncoder
{
public:
    explicit RowEncoder(const TableLayout &layout);

    // False, with *error naming the column, when a value does not fit.
    bool encode(const QList<QVariant> &row, QString *error);
    const Bytes &bytes() const { return m_out; }

private:
    bool encodeFixed(const ColumnLayout &column, const QVariant &value, QString *error);
    bool encodeVariable(const ColumnLayout &column, const QVariant &value, QString *error);

    const TableLayout &m_layout;
    Bytes m_out;
    Bytes m_mask;
    std::vector<std::uint16_t> m_offsets;
};

// Days since 1899-12-30 as Jet stores them: before that day the integer
// part is the day and the fraction's magnitude the time of day.
double jetDate(const QDateTime &dateTime);

} // namespace jet4::detail
