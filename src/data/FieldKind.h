// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

namespace kelvane {

// The kinds of value the reference database holds.
enum class FieldKind { Text, Integer, Boolean, DateTime };

// The field's plain string, as every grid shows it and every export writes
// it: null is empty, yes/no is "Vrai"/"Faux", a date is dd/MM/yyyy followed
// by the time when it is not midnight.
QString plainString(FieldKind kind, const QVariant &value);

// Kind from a column's declared type in the imported database.
FieldKind kindFromDeclaredType(const char *declType, int storageClass);

// Name of a kind, for error messages.
QString kindName(FieldKind kind);

} // namespace kelvane
