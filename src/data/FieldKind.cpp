// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/FieldKind.h"

#include <QDateTime>

#include <sqlite3.h>

#include <cstring>
#include <strings.h>

using namespace Qt::StringLiterals;

namespace kelvane {

QString plainString(FieldKind kind, const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (kind) {
    case FieldKind::Text:
        return value.toString();
    case FieldKind::Integer:
        return QString::number(value.toLongLong());
    case FieldKind::Boolean:
        return value.toBool() ? u"Vrai"_s : u"Faux"_s;
    case FieldKind::DateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return value.toString();
        if (dt.time() == QTime(0, 0))
            return dt.toString(u"dd/MM/yyyy"_s);
        return dt.toString(u"dd/MM/yyyy HH:mm:ss"_s);
    }
    }
    return value.toString();
}

FieldKind kindFromDeclaredType(const char *declType, int storageClass)
{
    if (declType) {
        if (strcasecmp(declType, "INTEGER") == 0)
            return FieldKind::Integer;
        if (strcasecmp(declType, "BOOLEAN") == 0)
            return FieldKind::Boolean;
        if (strcasecmp(declType, "DATETIME") == 0)
            return FieldKind::DateTime;
        return FieldKind::Text;
    }
    // An expression (count(), ...): its first value tells.
    return storageClass == SQLITE_INTEGER ? FieldKind::Integer : FieldKind::Text;
}

QString kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text: return u"texte"_s;
    case FieldKind::Integer: return u"entier"_s;
    case FieldKind::Boolean: return u"oui/non"_s;
    case FieldKind::DateTime: return u"date"_s;
    }
    return {};
}

} // namespace kelvane
