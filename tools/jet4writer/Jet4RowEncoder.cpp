#include "Jet4RowEncoder.h"

#include <QDateTime>

#include <bit>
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
        const auto bits = std::bit_cast<std::uint64_t>(jetDate(dt));
        put32(at, std::uint32_t(bits));
        put32(at + 4, std::uint32_t(bits >> 32));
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
