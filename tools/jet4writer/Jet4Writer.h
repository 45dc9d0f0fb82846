// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// A small writer of Jet 4 (Access 2000-2003) files, for test fixtures, the
// sample database and the benchmarks. Tables hold text, long integer, yes/no,
// date-time, double and currency columns; no indexes, no relations.
namespace jet4 {

enum class ColumnType { Text, Long, Boolean, DateTime, Double, Currency };

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    int maxLength = 255;   // characters, text columns only (1..255)
};

// A row holds one QVariant per column: a null QVariant is Null (a yes/no
// value is never null: null is written as false); QString for text, int for
// long integers, bool for yes/no, QDateTime for date-time, double for
// double. A currency is stored as a whole number of ten-thousandths: give it
// as a decimal QString ("-12.3456", at most four decimals, exact over the
// whole range), as an integer (whole units) or as a double (rounded to the
// nearest ten-thousandth).
using Row = QList<QVariant>;

struct Table {
    QString name;
    QList<Column> columns;
    QList<Row> rows;
};

// Writes a whole new file (replacing any file at path). Returns false and
// sets *error on failure, leaving any file at path untouched: bad input
// (empty or repeated names, a text longer than its column, a value of the
// wrong kind, a row over about 4 KB, which ten 255-character texts with
// characters beyond U+00FF reach), or I/O.
bool writeDatabase(const QString &path, const QList<Table> &tables, QString *error = nullptr);

} // namespace jet4
