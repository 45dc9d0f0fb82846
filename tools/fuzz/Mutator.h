// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

namespace kelvane::fuzz {

// One damaged variant of a file: the same (file, seed) always gives the same bytes.
struct Mutation {
    QByteArray bytes;
    QString description;
};

Mutation mutate(const QByteArray &original, quint64 seed);

} // namespace kelvane::fuzz
