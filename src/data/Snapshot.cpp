// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Snapshot.h"

#include "data/DatabaseError.h"

#include <QDateTime>

#include <sqlite3.h>

#include <climits>

using namespace Qt::StringLiterals;

namespace kelvane {

QDateTime dateTimeFromStorage(const QString &text)
{
    QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    dt.setTimeSpec(Qt::UTC); // no daylight-saving gaps: the file stores wall-clock values
    return dt;
}

std::shared_ptr<const Snapshot> Snapshot::read(sqlite3_stmt *statement,
                                               std::shared_ptr<StringPool> pool)
{
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->m_pool = std::move(pool);
    const int columns = sqlite3_column_count(statement);
    snapshot->m_columns.resize(columns);
    for (int c = 0; c < columns; ++c) {
        Column &column = snapshot->m_columns[c];
        column.name = QString::fromUtf8(sqlite3_column_name(statement, c));
        if (const char *declType = sqlite3_column_decltype(statement, c)) {
            column.kind = kindFromDeclaredType(declType, SQLITE_NULL);
            column.kindKnown = true;
        }
    }

    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c)
            snapshot->appendCell(snapshot->m_columns[c], statement, c);
        ++snapshot->m_rowCount;
    }
    if (rc != SQLITE_DONE)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement))));
    return snapshot;
}

std::shared_ptr<const Snapshot> Snapshot::fromValues(const QList<ColumnDecl> &columns,
                                                     const QList<QVariantList> &rows)
{
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->m_pool = std::make_shared<StringPool>();
    for (const ColumnDecl &decl : columns)
        snapshot->m_columns.push_back({decl.name, decl.kind, true, {}, {}, {}, {}});
    for (const QVariantList &row : rows) {
        for (int c = 0; c < int(columns.size()); ++c) {
            Column &column = snapshot->m_columns[std::size_t(c)];
            const QVariant value = row.value(c);
            const bool null = value.isNull();
            column.nulls.push_back(null);
            switch (column.kind) {
            case FieldKind::Text:
            case FieldKind::DateTime:
                column.ids.push_back(null ? StringPool::NullId : snapshot->m_pool->intern(value.toString()));
                break;
            case FieldKind::Integer: column.ints.push_back(null ? 0 : value.toLongLong()); break;
            case FieldKind::Boolean: column.bits.push_back(!null && value.toBool()); break;
            }
        }
        ++snapshot->m_rowCount;
    }
    return snapshot;
}

std::shared_ptr<const Snapshot> Snapshot::fromIntegers(const QString &name, std::vector<qint64> values)
{
    // No text to keep: they all share one pool that nothing fills.
    static const auto noTexts = std::make_shared<StringPool>();
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->m_pool = noTexts;
    snapshot->m_rowCount = int(values.size());
    snapshot->m_columns.push_back({name, FieldKind::Integer, true, {}, std::move(values), {}, {}});
    snapshot->m_columns.back().nulls.assign(std::size_t(snapshot->m_rowCount), false);
    return snapshot;
}

std::shared_ptr<const Snapshot> Snapshot::fromColumns(std::vector<ColumnValues> columns, int rowCount,
                                                      std::shared_ptr<StringPool> pool)
{
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->m_pool = std::move(pool);
    snapshot->m_rowCount = rowCount;
    for (ColumnValues &c : columns) {
        snapshot->m_columns.push_back(
            {std::move(c.name), c.kind, true, std::move(c.ids), std::move(c.ints), std::move(c.bits), std::move(c.nulls)});
    }
    return snapshot;
}

void Snapshot::appendCell(Column &column, sqlite3_stmt *statement, int index)
{
    const int type = sqlite3_column_type(statement, index);
    if (!column.kindKnown && type != SQLITE_NULL) {
        // Only expression columns get here, on their first value; earlier
        // null rows were stored as null text, which every kind reads as null.
        column.kind = kindFromDeclaredType(nullptr, type);
        column.kindKnown = true;
        const std::size_t earlier = column.nulls.size();
        column.ids.assign(column.kind == FieldKind::Text ? earlier : 0, StringPool::NullId);
        column.ints.assign(column.kind == FieldKind::Integer ? earlier : 0, 0);
    }
    const bool null = type == SQLITE_NULL;
    column.nulls.push_back(null);
    switch (column.kind) {
    case FieldKind::Text:
    case FieldKind::DateTime:
        if (null) {
            column.ids.push_back(StringPool::NullId);
        } else {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, index));
            column.ids.push_back(m_pool->intern(text, sqlite3_column_bytes(statement, index)));
        }
        break;
    case FieldKind::Integer:
        column.ints.push_back(null ? 0 : sqlite3_column_int64(statement, index));
        break;
    case FieldKind::Boolean:
        column.bits.push_back(!null && sqlite3_column_int(statement, index) != 0);
        break;
    }
}

QVariant Snapshot::value(int row, int column) const
{
    const Column &c = m_columns[column];
    if (c.nulls[row])
        return {};
    switch (c.kind) {
    case FieldKind::Text:
        return m_pool->at(c.ids[row]);
    case FieldKind::DateTime:
        return dateTimeFromStorage(m_pool->at(c.ids[row]));
    case FieldKind::Integer:
        return c.ints[row];
    case FieldKind::Boolean:
        return bool(c.bits[row]);
    }
    return {};
}

QString Snapshot::plainString(int row, int column) const
{
    const Column &c = m_columns[column];
    if (c.kind == FieldKind::Text)
        return c.nulls[row] ? QString() : m_pool->at(c.ids[row]);
    return kelvane::plainString(c.kind, value(row, column));
}

std::vector<std::uint64_t> Snapshot::rowHashes(const std::vector<int> &columns) const
{
    // Column by column, each column's cells read in order: far fewer cache
    // misses than row by row across some forty columns.
    std::vector<std::uint64_t> hashes(std::size_t(m_rowCount), 0);
    for (int column : columns) {
        const Column &c = m_columns[std::size_t(column)];
        const auto mix = [&](auto valueAt) {
            for (std::size_t row = 0; row < hashes.size(); ++row)
                hashes[row] = hashes[row] * 1000003u ^ (c.nulls[row] ? 0x9e37u : std::uint64_t(valueAt(row)));
        };
        switch (c.kind) {
        case FieldKind::Text:
        case FieldKind::DateTime: mix([&](std::size_t row) { return c.ids[row]; }); break;
        case FieldKind::Integer: mix([&](std::size_t row) { return c.ints[row]; }); break;
        case FieldKind::Boolean: mix([&](std::size_t row) { return c.bits[row] ? 1 : 2; }); break;
        }
    }
    return hashes;
}

bool Snapshot::sameRow(int a, int b, const std::vector<int> &columns) const
{
    for (int column : columns) {
        const Column &c = m_columns[std::size_t(column)];
        if (c.nulls[a] != c.nulls[b])
            return false;
        if (c.nulls[a])
            continue;
        switch (c.kind) {
        case FieldKind::Text:
        case FieldKind::DateTime:
            if (c.ids[a] != c.ids[b])
                return false;
            break;
        case FieldKind::Integer:
            if (c.ints[a] != c.ints[b])
                return false;
            break;
        case FieldKind::Boolean:
            if (c.bits[a] != c.bits[b])
                return false;
            break;
        }
    }
    return true;
}

std::shared_ptr<const std::vector<std::uint32_t>> Snapshot::groupsOf(const std::vector<int> &columns) const
{
    const std::lock_guard lock(m_groupsMutex);
    if (m_groups && m_groupColumns == columns)
        return m_groups;
    // The first row of each group, found through an open-addressing table
    // of rows at most half full: no allocation per row.
    const std::vector<std::uint64_t> hashes = rowHashes(columns);
    constexpr std::uint32_t Empty = UINT32_MAX;
    std::size_t size = 16;
    while (size < hashes.size() * 2)
        size *= 2;
    const std::size_t mask = size - 1;
    std::vector<std::uint32_t> firsts(size, Empty);
    auto groups = std::make_shared<std::vector<std::uint32_t>>(std::size_t(m_rowCount));
    for (std::uint32_t row = 0; row < std::uint32_t(m_rowCount); ++row) {
        const std::uint64_t hash = hashes[row];
        std::size_t i = std::size_t((hash * 0x9e3779b97f4a7c15u) >> 32) & mask;
        while (firsts[i] != Empty && !(hashes[firsts[i]] == hash && sameRow(int(firsts[i]), int(row), columns)))
            i = (i + 1) & mask;
        if (firsts[i] == Empty)
            firsts[i] = row;
        (*groups)[row] = firsts[i];
    }
    m_groupColumns = columns;
    m_groups = std::move(groups);
    return m_groups;
}

std::vector<std::uint32_t> Snapshot::distinctRows(const std::vector<std::uint32_t> &rows,
                                                  const std::vector<int> &columns) const
{
    const std::shared_ptr<const std::vector<std::uint32_t>> groups = groupsOf(columns);
    std::vector<bool> seen(std::size_t(m_rowCount), false);
    std::vector<std::uint32_t> distinct;
    distinct.reserve(rows.size());
    for (std::uint32_t r : rows) {
        const std::uint32_t group = (*groups)[r];
        if (!seen[group]) {
            seen[group] = true;
            distinct.push_back(r);
        }
    }
    return distinct;
}

} // namespace kelvane
