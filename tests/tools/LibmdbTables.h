// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// What libmdb's C API reads back from a file: every user table in catalog
// order, its values as null QVariant, QString, int, bool or, for doubles
// and date-times, the stored double (days since 1899-12-30 for a date).
// A currency comes as libmdb's own decimal text.
struct LibmdbTable {
    QString name;
    quint32 definitionPage = 0;
    int declaredRows = 0;
    QStringList columns;
    QList<QList<QVariant>> rows;
};

// Empty with *error set when the file cannot be opened or read.
QList<LibmdbTable> readWithLibmdb(const QString &path, QString *error);
