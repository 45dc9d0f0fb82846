// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

namespace kelvane {

// Identifiers (table and column names) compare as the engine compares them:
// letters of ASCII without regard to case, every other character exactly.
bool sameIdentifier(QStringView a, QStringView b);

// An identifier as SQL names it, whatever it holds: "name", quotes doubled.
QByteArray quotedIdentifier(QByteArrayView name);

} // namespace kelvane
