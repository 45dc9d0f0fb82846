// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/FieldKind.h"

#include <QList>
#include <QString>

#include <optional>

namespace kelvane {

class Connection;

// A column the data module's queries name, with the kind they read it as
// (none: any kind will do, the value is only compared or shown).
struct RequiredColumn {
    QString table;
    QString column;
    std::optional<FieldKind> kind;
};

// Every table and column the stored queries and the catalogue builders
// name, in the order they are checked.
const QList<RequiredColumn> &requiredColumns();

// Checks that the loaded database holds every required table and column
// with a usable kind. Throws DatabaseError naming the first one missing or
// of another kind; fileName is the database's name for the message.
void requireSchema(const Connection &connection, const QString &fileName);

} // namespace kelvane
