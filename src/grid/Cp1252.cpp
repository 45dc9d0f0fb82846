// SPDX-License-Identifier: GPL-3.0-or-later
#include "grid/Cp1252.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>

namespace kelvane {

namespace {

const iconv_t noConverter = reinterpret_cast<iconv_t>(-1);

// Code points of bytes 0x80-0x9F in Windows-1252 (0 for the five unused bytes).
constexpr std::array<char16_t, 32> cp1252High = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,
    0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
    0x0153, 0, 0x017E, 0x0178};

// Without the system converter: direct mapping, "?" for everything else.
char fallbackByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (std::size_t i = 0; i < cp1252High.size(); ++i) {
        if (cp1252High[i] != 0 && cp1252High[i] == c)
            return char(0x80 + i);
    }
    return '?';
}

// Length of the UTF-8 sequence starting with byte b (1 for a stray byte).
int sequenceLength(unsigned char b)
{
    if (b >= 0xF0)
        return 4;
    if (b >= 0xE0)
        return 3;
    if (b >= 0xC0)
        return 2;
    return 1;
}

} // namespace

struct Cp1252Encoder::Iconv {
    iconv_t handle = noConverter;
    ~Iconv()
    {
        if (handle != noConverter)
            iconv_close(handle);
    }
};

Cp1252Encoder::Cp1252Encoder()
{
    auto converter = std::make_unique<Iconv>();
    converter->handle = iconv_open("WINDOWS-1252//TRANSLIT", "UTF-8");
    if (converter->handle != noConverter)
        m_iconv = std::move(converter);
}

Cp1252Encoder::~Cp1252Encoder() = default;

void Cp1252Encoder::append(const QString &text, QByteArray &out)
{
    // Most values are plain ASCII, identical in both encodings.
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        out.append(text.toLatin1());
        return;
    }
    if (!m_iconv) {
        for (const QChar c : text)
            out.append(fallbackByte(c.unicode()));
        return;
    }
    appendConverted(text.toUtf8(), out);
}

void Cp1252Encoder::appendUtf8(QByteArrayView utf8, QByteArray &out)
{
    if (!m_iconv) {
        append(QString::fromUtf8(utf8), out);
        return;
    }
    appendConverted(utf8, out);
}

void Cp1252Encoder::appendConverted(QByteArrayView utf8, QByteArray &out)
{
    // iconv() takes a non-const input pointer but does not write through it.
    char *in = const_cast<char *>(utf8.data());
    std::size_t inLeft = std::size_t(utf8.size());
    iconv(m_iconv->handle, nullptr, nullptr, nullptr, nullptr);
    std::array<char, 256> buffer;
    while (inLeft > 0) {
        char *outPtr = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t result = iconv(m_iconv->handle, &in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        out.append(buffer.data(), outPtr - buffer.data());
        if (result != std::size_t(-1) || error == E2BIG)
            continue;
        // A character with no conversion at all, or a broken sequence.
        out.append('?');
        const std::size_t skip = std::min<std::size_t>(inLeft, std::size_t(sequenceLength(uchar(*in))));
        in += skip;
        inLeft -= skip;
    }
    char *outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    iconv(m_iconv->handle, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer.data(), outPtr - buffer.data());
}

} // namespace kelvane
