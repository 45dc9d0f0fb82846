// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/SqlIdentifier.h"

namespace kelvane {

bool sameIdentifier(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        if (x == y)
            continue;
        if (x >= 0x80 || y >= 0x80 || QChar::toLower(x) != QChar::toLower(y))
            return false;
    }
    return true;
}

QByteArray quotedIdentifier(QByteArrayView name)
{
    QByteArray quoted = "\"";
    for (const char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace kelvane
