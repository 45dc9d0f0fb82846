// SPDX-License-Identifier: GPL-3.0-or-later
#include "Jet4RowEncoder.h"

#include <QDateTime>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace jet4::detail {
namespace {

bool compressible(const QChar *text, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c == 0 || c > 0xFF)
            return false;
    }
    return true;
}

// Compressed form (FF FE then one byte a character) whenever every
// character is 1..255, else UTF-16LE.
void appendText(Bytes &out, const QString &text)
{
    const QChar *chars = text.constData();
    const qsizetype size = text.size();
    if (size == 0)
        return;
    const std::size_t at = out.size();
    if (compressible(chars, size)) {
        out.resize(at + 2 + std::size_t(size));
        std::uint8_t *p = out.data() + at;
        *p++ = 0xFF;
        *p++ = 0xFE;
        for (qsizetype i = 0; i < size; ++i)
            *p++ = std::uint8_t(chars[i].unicode());
    } else {
        out.resize(at + 2 * std::size_t(size));
        std::uint8_t *p = out.data() + at;
        for (qsizetype i = 0; i < size; ++i, p += 2)
            put16(p, chars[i].unicode());
    }
}

// Fast paths for the usual value types: QVariant's conversions cost more
// than the encoding itself on wide tables.
QString asString(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(value.constData());
    return value.toString();
}

bool asBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return *static_cast<const bool *>(value.constData());
    return value.toBool();
}

// Ten-thousandths from a decimal text: an optional sign, digits, then at
// most four decimals. False on anything else or beyond 64 bits. Digits are
// added with the value's sign, so that the most negative amount fits too.
bool unitsFromDecimal(const QString &text, std::int64_t *units)
{
    qsizetype i = 0;
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        ++i;
    std::int64_t total = 0;
    int digits = 0;
    int decimals = -1; // none before the point
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < u'0' || c > u'9' || (decimals >= 0 && ++decimals > 4))
            return false;
        ++digits;
        const int digit = c - u'0';
        if (__builtin_mul_overflow(total, 10, &total)
            || __builtin_add_overflow(total, negative ? -digit : digit, &total))
            return false;
    }
    if (digits == 0)
        return false;
    for (int d = std::max(decimals, 0); d < 4; ++d) {
        if (__builtin_mul_overflow(total, 10, &total))
            return false;
    }
    *units = total;
    return true;
}

// A currency amount as the file stores it: a whole number of ten-thousandths.
bool currencyUnits(const QVariant &value, std::int64_t *units)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return unitsFromDecimal(asString(value), units);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return !__builtin_mul_overflow(value.toLongLong(), 10000, units);
    case QMetaType::Double:
    case QMetaType::Float: {
        const double scaled = std::round(value.toDouble() * 10000.0);
        // 2^63 is exact as a double; from it up nothing fits.
        if (!std::isfinite(scaled) || scaled < -0x1p63 || scaled >= 0x1p63)
            return false;
        *units = std::int64_t(scaled);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

double jetDate(const QDateTime &dateTime)
{
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    const qint64 days = dateTime.date().toJulianDay() - epoch;
    const double fraction = dateTime.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

RowEncoder::RowEncoder(const TableLayout &layout)
    : m_layout(layout)
{
    m_offsets.resize(layout.variableColumns.size() + 1);
}

bool RowEncoder::encode(const QList<QVariant> &row, QString *error)
{
    const auto &columns = m_layout.columns;
    if (std::size_t(row.size()) != columns.size()) {
        *error = u"%1 values for %2 columns"_s.arg(row.size()).arg(columns.size());
        return false;
    }
    m_out.assign(2 + std::size_t(m_layout.fixedSize), 0);
    put16(m_out.data(), std::uint32_t(columns.size()));
    m_mask.assign((columns.size() + 7) / 8, 0);

    for (const ColumnLayout &c : columns) {
        if (c.fixed && !encodeFixed(c, row.at(c.number), error))
            return false;
    }
    const auto &variable = m_layout.variableColumns;
    for (std::size_t i = 0; i < variable.size(); ++i) {
        m_offsets[i] = std::uint16_t(m_out.size());
        const ColumnLayout &c = columns[std::size_t(variable[i])];
        if (!encodeVariable(c, row.at(c.number), error))
            return false;
    }
    if (!variable.empty()) {
        const std::size_t n = variable.size();
        m_offsets[n] = std::uint16_t(m_out.size()); // end of data
        for (std::size_t i = n + 1; i-- > 0;)
            append16(m_out, m_offsets[i]);
        append16(m_out, std::uint32_t(n));
    }
    m_out.insert(m_out.end(), m_mask.begin(), m_mask.end());
    return true;
}

bool RowEncoder::encodeFixed(const ColumnLayout &c, const QVariant &value, QString *error)
{
    const auto present = [&] { m_mask[c.number / 8] |= std::uint8_t(1u << (c.number % 8)); };
    if (c.code == CodeBoolean) {
        if (asBool(value))
            present();
        return true;
    }
    if (value.isNull())
        return true;
    std::uint8_t *at = m_out.data() + 2 + c.fixedOffset;
    switch (c.code) {
    case CodeInteger:
    case CodeLong: {
        bool ok = false;
        const int v = value.toInt(&ok);
        if (!ok || (c.code == CodeInteger && (v < -32768 || v > 32767))) {
            *error = u"column %1: %2 is not a %3"_s.arg(c.name, value.toString(),
                                                         c.code == CodeLong ? u"long integer"_s : u"integer"_s);
            return false;
        }
        if (c.code == CodeLong)
            put32(at, std::uint32_t(v));
        else
            put16(at, std::uint32_t(v));
        break;
    }
    case CodeDateTime: {
        const QDateTime dt = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        if (!dt.isValid()) {
            *error = u"column %1: not a date-time"_s.arg(c.name);
            return false;
        }
        put64(at, std::bit_cast<std::uint64_t>(jetDate(dt)));
        break;
    }
    case CodeDouble: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok) {
            *error = u"column %1: %2 is not a number"_s.arg(c.name, value.toString());
            return false;
        }
        put64(at, std::bit_cast<std::uint64_t>(v));
        break;
    }
    case CodeMoney: {
        std::int64_t units = 0;
        if (!currencyUnits(value, &units)) {
            *error = u"column %1: %2 is not a currency amount of at most four decimals"_s.arg(c.name, value.toString());
            return false;
        }
        put64(at, std::uint64_t(units));
        break;
    }
    default:
        break;
    }
    present();
    return true;
}

bool RowEncoder::encodeVariable(const ColumnLayout &c, const QVariant &value, QString *error)
{
    if (value.isNull())
        return true;
    if (c.code != CodeText) {
        *error = u"column %1: only null is written here"_s.arg(c.name);
        return false;
    }
    const QString text = asString(value);
    if (text.size() > c.maxChars) {
        *error = u"column %1: text of %2 characters is longer than %3"_s.arg(c.name).arg(text.size()).arg(c.maxChars);
        return false;
    }
    appendText(m_out, text);
    m_mask[c.number / 8] |= std::uint8_t(1u << (c.number % 8));
    return true;
}

} // namespace jet4::detail
