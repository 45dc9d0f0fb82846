// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Dataset.h"

#include "data/AppendBytes.h"
#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/DataSource.h"
#include "data/RowSort.h"

#include <QDateTime>

#include <sqlite3.h>

#include <numeric>

using namespace Qt::StringLiterals;

namespace kelvane {

Dataset::Dataset(const Connection &connection, const QString &name, QObject *parent)
    : QObject(parent), m_connection(connection)
{
    setObjectName(name);
}

Dataset::~Dataset() = default;

void Dataset::setSql(const QString &sql)
{
    if (isOpen())
        throw DatabaseError(u"Impossible de modifier la requête de « %1 » : elle est ouverte."_s.arg(objectName()));
    if (sql != m_sql)
        m_lastRun.reset();
    m_sql = sql;
    // A row selection and a sort order belong to the query they were given with.
    m_sort.clear();
    m_selectionSql.clear();
    m_lastSelection.reset();
    m_baseRowsKept = false;
}

void Dataset::setRowSelection(const QString &selectionSql, Rows rows)
{
    if (isOpen())
        throw DatabaseError(u"Impossible de modifier la requête de « %1 » : elle est ouverte."_s.arg(objectName()));
    if (selectionSql != m_selectionSql)
        m_lastSelection.reset();
    m_selectionSql = selectionSql;
    m_selectionRows = rows;
    m_baseRowsKept = false;
}

void Dataset::presetSelection(std::shared_ptr<const Snapshot> rowids)
{
    if (isOpen())
        throw DatabaseError(u"Impossible de modifier la requête de « %1 » : elle est ouverte."_s.arg(objectName()));
    m_lastSelection = std::move(rowids);
    m_baseRowsKept = false;
}

void Dataset::setRows(std::shared_ptr<const Snapshot> rows)
{
    if (isOpen())
        throw DatabaseError(u"Impossible de modifier la requête de « %1 » : elle est ouverte."_s.arg(objectName()));
    m_sql.clear();
    m_parameters.clear();
    m_sort.clear();
    m_selectionSql.clear();
    m_lastSelection.reset();
    m_baseRowsKept = false;
    m_lastRun = std::move(rows);
}

void Dataset::setParameters(const QVariantList &parameters)
{
    if (isOpen())
        throw DatabaseError(u"Impossible de modifier la requête de « %1 » : elle est ouverte."_s.arg(objectName()));
    if (parameters != m_parameters) {
        m_lastRun.reset();
        m_lastSelection.reset();
        m_baseRowsKept = false;
    }
    m_parameters = parameters;
}

void Dataset::setDeclaredFields(const QList<FieldDecl> &fields)
{
    m_declared = fields;
    m_baseRowsKept = false;
}

void Dataset::setMasterLink(DataSource *master, const QString &masterField, const QString &linkField)
{
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    m_masterField = masterField;
    m_linkField = linkField;
    connect(master, &DataSource::dataSetChanged, this, [this](Dataset *ds) {
        attachMaster(ds);
        followMaster();
    });
    attachMaster(master->dataSet());
}

void Dataset::attachMaster(Dataset *master)
{
    disconnect(m_masterSignal);
    if (master)
        m_masterSignal = connect(master, &Dataset::currentRowChanged, this, &Dataset::followMaster);
}

void Dataset::open()
{
    if (isOpen())
        return;
    std::shared_ptr<const Snapshot> snapshot = m_lastRun;
    const bool selecting = !m_selectionSql.isEmpty();
    // Reopened on the same rows: the rows shown and the link index stand.
    const bool sameRows = m_baseRowsKept && snapshot && (!selecting || m_lastSelection);
    if (!snapshot)
        snapshot = m_connection.run(m_sql, selecting ? QVariantList() : m_parameters);

    auto fields = std::make_shared<std::vector<DatasetField>>();
    if (m_declared.isEmpty()) {
        for (int c = 0; c < snapshot->columnCount(); ++c)
            fields->push_back({snapshot->columnName(c), snapshot->kind(c), c});
    } else {
        for (const FieldDecl &decl : m_declared) {
            int column = -1;
            for (int c = 0; c < snapshot->columnCount() && column < 0; ++c) {
                if (QString::compare(snapshot->columnName(c), decl.name, Qt::CaseInsensitive) == 0)
                    column = c;
            }
            if (column < 0)
                throw DatabaseError(u"%1 : champ « %2 » introuvable."_s.arg(objectName(), decl.name));
            if (snapshot->rowCount() > 0 && snapshot->kind(column) != decl.kind)
                throw DatabaseError(u"%1 : le champ « %2 » est de type %3 au lieu de %4."_s
                                        .arg(objectName(), decl.name, kindName(snapshot->kind(column)),
                                             kindName(decl.kind)));
            fields->push_back({decl.name, decl.kind, column});
        }
    }
    m_fieldByFoldedName.clear();
    for (int i = 0; i < int(fields->size()); ++i)
        m_fieldByFoldedName.insert((*fields)[i].name.toCaseFolded(), i);

    if (sameRows) {
        // nothing to recompute
    } else if (selecting) {
        if (!m_lastSelection)
            m_lastSelection = m_connection.run(m_selectionSql, m_parameters);
        m_baseRows = selectedRows(*snapshot, *m_lastSelection);
        if (m_selectionRows == Rows::Grouped) {
            std::vector<int> columns;
            for (const DatasetField &f : *fields)
                columns.push_back(f.column);
            m_baseRows = snapshot->distinctRows(m_baseRows, columns);
        }
    } else {
        m_baseRows.resize(std::size_t(snapshot->rowCount()));
        std::iota(m_baseRows.begin(), m_baseRows.end(), 0u);
    }
    m_snapshot = snapshot;
    m_lastRun = std::move(snapshot);
    m_fields = std::move(fields);
    if (!sameRows) {
        m_linkIndex.clear();
        m_linkIndexBuilt = false;
        m_baseRowsKept = true;
    }
    Q_EMIT stateChanged();
    showRows(masterRows(), -1);
}

void Dataset::checkSql() const
{
    if (!m_sql.isEmpty())
        m_connection.checkSql(m_sql);
    if (!m_selectionSql.isEmpty())
        m_connection.checkSql(m_selectionSql);
}

void Dataset::close()
{
    if (!isOpen())
        return;
    m_snapshot.reset();
    m_view.reset();
    m_pos = 0;
    m_eof = m_bof = true;
    Q_EMIT stateChanged();
    Q_EMIT rowsReset();
    Q_EMIT currentRowChanged();
}

std::vector<std::uint32_t> Dataset::masterRows() const
{
    std::vector<std::uint32_t> rows;
    if (!m_master)
        return m_baseRows;
    Dataset *master = m_master->dataSet();
    if (!master || !master->isOpen() || master->isEmpty())
        return rows;
    const Key key = master->currentKey(master->requireField(m_masterField));
    if (!key)
        return rows; // null equals nothing
    auto *self = const_cast<Dataset *>(this); // the index is a cache of immutable rows
    const int column = (*m_fields)[requireField(m_linkField)].column;
    if (!m_linkIndexBuilt) {
        for (std::uint32_t r : m_baseRows) {
            if (const Key k = keyAt(int(r), column))
                self->m_linkIndex[*k].push_back(r);
        }
        self->m_linkIndexBuilt = true;
    }
    const auto it = m_linkIndex.find(*key);
    if (it != m_linkIndex.end())
        rows = it->second;
    return rows;
}

std::vector<std::uint32_t> Dataset::selectedRows(const Snapshot &rows, const Snapshot &selection) const
{
    // Rows come in rowid order, their rowid last: find each picked rowid.
    const int rowidColumn = rows.columnCount() - 1;
    std::vector<std::uint32_t> picked;
    picked.reserve(std::size_t(selection.rowCount()));
    // Rowids without a gap (a table filled in one go, as the copy's are):
    // a rowid gives its row at once, without a search through rows that
    // the lists of a large reference would each make 100,000 times.
    const int count = rows.rowCount();
    const qint64 firstRowid = count > 0 ? rows.integer(0, rowidColumn) : 0;
    if (count > 0 && rows.integer(count - 1, rowidColumn) - firstRowid == count - 1) {
        for (int i = 0; i < selection.rowCount(); ++i) {
            const qint64 at = selection.integer(i, 0) - firstRowid;
            if (at >= 0 && at < count)
                picked.push_back(std::uint32_t(at));
        }
        return picked;
    }
    for (int i = 0; i < selection.rowCount(); ++i) {
        const qint64 rowid = selection.integer(i, 0);
        int a = 0, b = rows.rowCount();
        while (a < b) {
            const int mid = (a + b) / 2;
            if (rows.integer(mid, rowidColumn) < rowid)
                a = mid + 1;
            else
                b = mid;
        }
        if (a < rows.rowCount() && rows.integer(a, rowidColumn) == rowid)
            picked.push_back(std::uint32_t(a));
    }
    return picked;
}

Dataset::Key Dataset::keyAt(int snapshotRow, int column) const
{
    if (m_snapshot->isNull(snapshotRow, column))
        return std::nullopt;
    switch (m_snapshot->kind(column)) {
    case FieldKind::Text:
    case FieldKind::DateTime:
        return qint64(m_snapshot->textId(snapshotRow, column));
    case FieldKind::Integer:
        return m_snapshot->integer(snapshotRow, column);
    case FieldKind::Boolean:
        return qint64(m_snapshot->boolean(snapshotRow, column));
    }
    return std::nullopt;
}

Dataset::Key Dataset::currentKey(int field) const
{
    if (!isOpen() || isEmpty())
        return std::nullopt;
    return keyAt(snapshotRow(m_pos), (*m_fields)[field].column);
}

void Dataset::followMaster()
{
    if (isOpen())
        showRows(masterRows(), -1);
}

void Dataset::showRows(std::vector<std::uint32_t> rows, int currentSnapshotRow)
{
    if (!m_sort.isEmpty()) {
        const QString field = m_sort.section(u' ', 0, 0);
        sortRows(*m_snapshot, rows, (*m_fields)[requireField(field)].column,
                 m_sort.contains(u" DESC"_s, Qt::CaseInsensitive));
    }
    int pos = 0;
    if (currentSnapshotRow >= 0) {
        const auto it = std::find(rows.begin(), rows.end(), std::uint32_t(currentSnapshotRow));
        pos = it == rows.end() ? 0 : int(it - rows.begin());
    }
    m_view = std::make_shared<const std::vector<std::uint32_t>>(std::move(rows));
    m_pos = pos;
    m_bof = true;
    m_eof = m_view->empty();
    Q_EMIT rowsReset();
    if (currentSnapshotRow >= 0)
        return; // same record: nothing scrolled
    Q_EMIT currentRowChanged();
    if (!m_view->empty())
        Q_EMIT afterScroll();
}

void Dataset::ensureOpen() const
{
    if (!isOpen())
        throw DatabaseError(u"Opération impossible : « %1 » est fermé."_s.arg(objectName()));
}

void Dataset::moveTo(int position)
{
    m_pos = position;
    Q_EMIT currentRowChanged();
    Q_EMIT afterScroll();
}

void Dataset::first()
{
    ensureOpen();
    m_bof = true;
    m_eof = isEmpty();
    if (!isEmpty())
        moveTo(0);
}

void Dataset::last()
{
    ensureOpen();
    m_eof = true;
    m_bof = isEmpty();
    if (!isEmpty())
        moveTo(recordCount() - 1);
}

void Dataset::next()
{
    ensureOpen();
    m_bof = false;
    if (m_pos + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    m_eof = false;
    moveTo(m_pos + 1);
}

void Dataset::prior()
{
    ensureOpen();
    m_eof = false;
    if (m_pos <= 0) {
        m_bof = true;
        return;
    }
    m_bof = false;
    moveTo(m_pos - 1);
}

void Dataset::setPosition(int position)
{
    ensureOpen();
    if (position < 0 || position >= recordCount())
        return;
    m_bof = m_eof = false;
    if (position != m_pos)
        moveTo(position);
}

int Dataset::fieldIndex(const QString &name) const
{
    return m_fields ? m_fieldByFoldedName.value(name.toCaseFolded(), -1) : -1;
}

int Dataset::requireField(const QString &name) const
{
    ensureOpen();
    const int index = fieldIndex(name);
    if (index < 0)
        throw DatabaseError(u"%1 : champ « %2 » introuvable."_s.arg(objectName(), name));
    return index;
}

QString Dataset::asString(const QString &field) const
{
    const int index = requireField(field);
    return isEmpty() ? QString() : plainStringAt(m_pos, index);
}

QVariant Dataset::value(const QString &field) const
{
    const int index = requireField(field);
    return isEmpty() ? QVariant() : valueAt(m_pos, index);
}

bool Dataset::asBoolean(const QString &field) const
{
    return value(field).toBool();
}

bool Dataset::asBoolean(int field) const
{
    if (isEmpty())
        return false;
    const int row = snapshotRow(m_pos);
    const int column = (*m_fields)[field].column;
    if (m_snapshot->kind(column) == FieldKind::Boolean) // the common case, without a QVariant
        return !m_snapshot->isNull(row, column) && m_snapshot->boolean(row, column);
    return valueAt(m_pos, field).toBool();
}

void Dataset::appendUtf8(int field, QByteArray &out) const
{
    if (isEmpty())
        return;
    const int row = snapshotRow(m_pos);
    const int column = (*m_fields)[field].column;
    if (m_snapshot->kind(column) != FieldKind::Text)
        appendBytes(out, m_snapshot->plainString(row, column).toUtf8());
    else if (!m_snapshot->isNull(row, column))
        appendBytes(out, m_snapshot->pool().utf8(m_snapshot->textId(row, column)));
}

bool Dataset::isNull(const QString &field) const
{
    return value(field).isNull();
}

QString Dataset::plainStringAt(int position, int field) const
{
    return m_snapshot->plainString(snapshotRow(position), (*m_fields)[field].column);
}

QVariant Dataset::valueAt(int position, int field) const
{
    return m_snapshot->value(snapshotRow(position), (*m_fields)[field].column);
}

void Dataset::setSort(const QString &sort)
{
    ensureOpen();
    const QString trimmed = sort.simplified();
    if (!trimmed.isEmpty())
        requireField(trimmed.section(u' ', 0, 0));
    m_sort = trimmed;
    const int current = isEmpty() ? -1 : snapshotRow(m_pos);
    std::vector<std::uint32_t> rows = masterRows();
    showRows(std::move(rows), current < 0 ? 0 : current);
}

DatasetRows Dataset::rows() const
{
    ensureOpen();
    return DatasetRows(m_snapshot, m_view, m_fields);
}

} // namespace kelvane
