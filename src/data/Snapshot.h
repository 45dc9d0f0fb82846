// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/FieldKind.h"
#include "data/StringPool.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct sqlite3_stmt;

namespace kelvane {

// The rows of one query result, read once and never changed afterwards, so
// any number of cursors and threads may read them. Stored by column: texts
// and dates as pool ids, integers as 64-bit values, yes/no as bits.
class Snapshot {
public:
    // Steps the statement to its end. Throws DatabaseError on failure.
    static std::shared_ptr<const Snapshot> read(sqlite3_stmt *statement,
                                                std::shared_ptr<StringPool> pool);
    // Rows made by the program rather than read from the database: one
    // QVariant per column and row (null, text or integer as the column's kind).
    struct ColumnDecl {
        QString name;
        FieldKind kind = FieldKind::Text;
    };
    static std::shared_ptr<const Snapshot> fromValues(const QList<ColumnDecl> &columns,
                                                      const QList<QVariantList> &rows);
    // One integer column without nulls.
    static std::shared_ptr<const Snapshot> fromIntegers(const QString &name, std::vector<qint64> values);
    // Rows worked out column by column, stored as read() stores them: texts
    // and dates as ids of the pool, integers, yes/no bits; one null flag
    // per row in every column, and the values of the column's kind.
    struct ColumnValues {
        QString name;
        FieldKind kind = FieldKind::Text;
        std::vector<std::uint32_t> ids;
        std::vector<qint64> ints;
        std::vector<bool> bits;
        std::vector<bool> nulls;
    };
    static std::shared_ptr<const Snapshot> fromColumns(std::vector<ColumnValues> columns, int rowCount,
                                                       std::shared_ptr<StringPool> pool);

    int rowCount() const { return m_rowCount; }
    int columnCount() const { return int(m_columns.size()); }
    const QString &columnName(int column) const { return m_columns[column].name; }
    FieldKind kind(int column) const { return m_columns[column].kind; }

    bool isNull(int row, int column) const { return m_columns[column].nulls[row]; }
    QVariant value(int row, int column) const;
    QString plainString(int row, int column) const;
    // Text and date cells: pool id (StringPool::NullId for null).
    std::uint32_t textId(int row, int column) const { return m_columns[column].ids[row]; }
    qint64 integer(int row, int column) const { return m_columns[column].ints[row]; }
    bool boolean(int row, int column) const { return m_columns[column].bits[row]; }
    const StringPool &pool() const { return *m_pool; }

    // The rows that differ from every row before them in at least one of
    // the columns: what grouping by those columns gives, each group at the
    // place of its first row.
    std::vector<std::uint32_t> distinctRows(const std::vector<std::uint32_t> &rows,
                                            const std::vector<int> &columns) const;

    Snapshot() = default;
    Snapshot(const Snapshot &) = delete;
    Snapshot &operator=(const Snapshot &) = delete;

private:
    struct Column {
        QString name;
        FieldKind kind = FieldKind::Text;
        bool kindKnown = false;
        std::vector<std::uint32_t> ids;
        std::vector<qint64> ints;
        std::vector<bool> bits;
        std::vector<bool> nulls;
    };

    void appendCell(Column &column, sqlite3_stmt *statement, int index);
    std::vector<std::uint64_t> rowHashes(const std::vector<int> &columns) const;
    bool sameRow(int a, int b, const std::vector<int> &columns) const;

    // Which rows are equal in the columns of the last distinctRows: every
    // document list groups the same rows by the same columns, so the rows
    // are compared once for all of them.
    std::shared_ptr<const std::vector<std::uint32_t>> groupsOf(const std::vector<int> &columns) const;

    std::shared_ptr<StringPool> m_pool;
    std::vector<Column> m_columns;
    int m_rowCount = 0;
    mutable std::mutex m_groupsMutex;
    mutable std::vector<int> m_groupColumns;
    mutable std::shared_ptr<const std::vector<std::uint32_t>> m_groups; // per row: first row of its group
};

// Date-time cells are stored as "yyyy-MM-ddTHH:mm:ss".
QDateTime dateTimeFromStorage(const QString &text);

} // namespace kelvane
