// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/reader/Values.h"

#include <cmath>
#include <cstdint>

namespace kelvane::reader {

namespace {

// Writes c as UTF-8 at out; returns the end.
char *putUtf8(char32_t c, char *out)
{
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

// Writes UTF-16 code units as UTF-8, pairing surrogates; a lone one
// becomes U+FFFD. Never more than two bytes out per byte in, plus three.
class Utf16Writer
{
public:
    explicit Utf16Writer(char *out) : m_out(out) {}

    void unit(char16_t u)
    {
        if (u >= 0xD800 && u <= 0xDBFF) {
            flush();
            m_high = u;
            return;
        }
        if (u >= 0xDC00 && u <= 0xDFFF) {
            if (m_high) {
                m_out = putUtf8(0x10000 + ((char32_t(m_high) - 0xD800) << 10) + (u - 0xDC00), m_out);
                m_high = 0;
            } else {
                m_out = putUtf8(0xFFFD, m_out);
            }
            return;
        }
        flush();
        m_out = putUtf8(u, m_out);
    }
    char *finish()
    {
        flush();
        return m_out;
    }

private:
    void flush()
    {
        if (m_high)
            m_out = putUtf8(0xFFFD, m_out);
        m_high = 0;
    }
    char *m_out;
    char16_t m_high = 0;
};

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(std::int64_t z, std::int64_t &y, unsigned &m, unsigned &d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2)
        ++y;
}

} // namespace

void appendJetText(const unsigned char *data, std::size_t size, std::string &out)
{
    // Written in place, room made once for the longest outcome.
    const std::size_t start = out.size();
    out.resize(start + 2 * size + 3);
    Utf16Writer writer(out.data() + start);
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        bool compressed = true;
        std::size_t i = 2;
        while (i < size) {
            if (data[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                writer.unit(data[i]);
                ++i;
            } else if (i + 1 < size) {
                writer.unit(char16_t(data[i] | (data[i + 1] << 8)));
                i += 2;
            } else {
                break;
            }
        }
    } else {
        for (std::size_t i = 0; i + 1 < size; i += 2)
            writer.unit(char16_t(data[i] | (data[i + 1] << 8)));
    }
    out.resize(std::size_t(writer.finish() - out.data()));
}

std::optional<std::string> jetDateTime(double days)
{
    // 1899-12-30 is -25569 days from 1970-01-01; years 100..9999 only.
    if (!std::isfinite(days) || days < -657434.0 || days > 2958466.0)
        return std::nullopt;
    constexpr std::int64_t msPerDay = 86400000;
    const double whole = std::trunc(days);
    std::int64_t ms = std::int64_t(whole) * msPerDay
        + std::llround(std::fabs(days - whole) * double(msPerDay));
    std::int64_t day = ms / msPerDay;
    std::int64_t msOfDay = ms % msPerDay;
    if (msOfDay < 0) {
        msOfDay += msPerDay;
        --day;
    }
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(day - 25569, y, m, d);
    if (y < 100 || y > 9999)
        return std::nullopt;
    const unsigned seconds = unsigned(msOfDay / 1000);
    // Written by hand: snprintf here was a tenth of a large import's time.
    std::string text = "0000-00-00T00:00:00";
    const auto put = [&text](std::size_t at, unsigned value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + std::size_t(i)] = char('0' + value % 10);
    };
    put(0, unsigned(y), 4);
    put(5, m, 2);
    put(8, d, 2);
    put(11, seconds / 3600, 2);
    put(14, seconds / 60 % 60, 2);
    put(17, seconds % 60, 2);
    return text;
}

} // namespace kelvane::reader
