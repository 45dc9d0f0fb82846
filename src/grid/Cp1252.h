// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

namespace kelvane {

// Converts text to Windows-1252, the code page spreadsheets on the users'
// machines expect. Characters outside it become a close equivalent where
// glibc's transliteration knows one ("≠" may become "!="), else "?".
// One encoder per thread: the conversion state is not shared.
class Cp1252Encoder {
public:
    Cp1252Encoder();
    ~Cp1252Encoder();
    Cp1252Encoder(const Cp1252Encoder &) = delete;
    Cp1252Encoder &operator=(const Cp1252Encoder &) = delete;

    void append(const QString &text, QByteArray &out);
    // The same for text already in UTF-8, which must be valid.
    void appendUtf8(QByteArrayView utf8, QByteArray &out);
    QByteArray encode(const QString &text)
    {
        QByteArray out;
        append(text, out);
        return out;
    }

private:
    struct Iconv;
    void appendConverted(QByteArrayView utf8, QByteArray &out);
    std::unique_ptr<Iconv> m_iconv; // null when the system has no such converter
};

} // namespace kelvane
