// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/DatasetRows.h"
#include "data/FieldKind.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kelvane {

class Connection;
class DataSource;

struct FieldDecl {
    QString name;
    FieldKind kind = FieldKind::Text;
};

// A stored query of the data module: its SQL can be replaced only while it
// is closed; opening runs it and keeps a static snapshot of the rows, with
// the first row current. A dataset may follow a master through a data
// source (it then shows only the rows whose link field equals the master's
// field on the master's current row, and stands on its first row after
// every master move) and may be sorted on one field.
//
// Errors (engine errors, missing or mistyped declared fields, unknown field
// names, use of a closed dataset) throw DatabaseError.
class Dataset : public QObject {
    Q_OBJECT
public:
    Dataset(const Connection &connection, const QString &name, QObject *parent = nullptr);
    ~Dataset() override;

    // Replaces the query (and drops any row selection and sort order).
    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }
    // Values bound to ?1, ?2, ... when the query runs.
    void setParameters(const QVariantList &parameters);
    // The dataset then exposes exactly these fields, in this order.
    void setDeclaredFields(const QList<FieldDecl> &fields);
    void setMasterLink(DataSource *master, const QString &masterField, const QString &linkField);
    // Makes the dataset show the rows of its query that another query picks.
    // The dataset's query then gives every row of a table, in rowid order,
    // with the rowid as its last column; the selection query (with the
    // parameters) gives rowids in the order to show. With Grouped, rows
    // equal in every field collapse into the first of them, which is what
    // grouping by every field gives. Document lists and result lists use it
    // so that one run of the document projection serves them all.
    enum class Rows { All, Grouped };
    void setRowSelection(const QString &selectionSql, Rows rows = Rows::All);
    // The rowids the selection query gives, in its order, worked out by the
    // caller (several lists' selections in one run): open() takes them
    // instead of running the query, until the selection changes.
    void presetSelection(std::shared_ptr<const Snapshot> rowids);

    // Shows rows the program made instead of running a query (the query,
    // row selection and sort order are dropped); open() then shows them.
    void setRows(std::shared_ptr<const Snapshot> rows);

    void open();
    void close();
    // Compiles the query (and its row selection) without running it: a
    // missing table or column fails as opening would, at no cost in rows.
    void checkSql() const;
    bool isOpen() const { return m_snapshot != nullptr; }
    const Connection &connection() const { return m_connection; }

    // Cursor.
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return recordCount() == 0; }
    int recordCount() const { return m_view ? int(m_view->size()) : 0; }
    int recNo() const { return isEmpty() ? -1 : m_pos + 1; } // 1 for the first record
    int position() const { return m_pos; }                    // 0-based in the current order
    // Which of the query's rows the current record is (-1 when empty), and
    // which rows those are: datasets showing rows of one run (the document
    // lists share the documents' rows) give one document the same pair.
    int sourceRow() const { return isEmpty() ? -1 : snapshotRow(m_pos); }
    const void *sourceRows() const { return m_snapshot.get(); }
    void first();
    void last();
    void next();
    void prior();
    void setPosition(int position);

    // Fields (names compare without regard to letter case).
    int fieldCount() const { return m_fields ? int(m_fields->size()) : 0; }
    const QString &fieldName(int index) const { return (*m_fields)[index].name; }
    FieldKind fieldKind(int index) const { return (*m_fields)[index].kind; }
    int fieldIndex(const QString &name) const; // -1 when absent
    int requireField(const QString &name) const; // throws when absent

    // Current record; on an empty or closed dataset the value is null.
    QString asString(const QString &field) const;   // plain string, null gives ""
    QVariant value(const QString &field) const;     // null kept
    bool asBoolean(const QString &field) const;     // null gives false
    bool isNull(const QString &field) const;
    // The same by field index (see requireField), for loops over many records.
    QString asString(int field) const { return isEmpty() ? QString() : plainStringAt(m_pos, field); }
    bool asBoolean(int field) const;
    // Appends asString(field) to out in UTF-8, straight from a stored text.
    void appendUtf8(int field, QByteArray &out) const;

    // Any record of the current order (for views).
    QString plainStringAt(int position, int field) const;
    QVariant valueAt(int position, int field) const;

    // "Field ASC" / "Field DESC"; empty restores the query's order. Keeps the
    // current record current.
    void setSort(const QString &sort);
    const QString &sort() const { return m_sort; }

    // The rows in their current order, for a worker thread's own cursor.
    DatasetRows rows() const;

Q_SIGNALS:
    // Another row became current (also when the dataset opens with rows).
    void afterScroll();
    // The current row may have changed: opened, closed, moved, re-filtered.
    // Detail datasets follow this one.
    void currentRowChanged();
    // The set or order of visible rows changed (open, close, filter, sort).
    void rowsReset();
    void stateChanged();

private:
    using Key = std::optional<qint64>;

    void ensureOpen() const;
    std::vector<std::uint32_t> selectedRows(const Snapshot &rows, const Snapshot &selection) const;
    Key keyAt(int snapshotRow, int column) const;
    Key currentKey(int field) const;
    void attachMaster(Dataset *master);
    void followMaster();
    void showRows(std::vector<std::uint32_t> rows, int currentSnapshotRow);
    std::vector<std::uint32_t> masterRows() const;
    void moveTo(int position);
    int snapshotRow(int position) const { return int((*m_view)[position]); }

    const Connection &m_connection;
    QString m_sql;
    QVariantList m_parameters;
    QList<FieldDecl> m_declared;
    QString m_selectionSql;
    Rows m_selectionRows = Rows::All;

    QPointer<DataSource> m_master;
    QString m_masterField;
    QString m_linkField;
    QMetaObject::Connection m_masterSignal;

    std::shared_ptr<const Snapshot> m_snapshot;
    // The rows of the last run, kept while closed: the database never
    // changes, so reopening with the same query needs no second run.
    std::shared_ptr<const Snapshot> m_lastRun;
    std::shared_ptr<const Snapshot> m_lastSelection;
    std::shared_ptr<const std::vector<DatasetField>> m_fields;
    std::vector<std::uint32_t> m_baseRows; // every row the query gives, in its order
    bool m_baseRowsKept = false;           // m_baseRows and m_linkIndex belong to the last run
    QHash<QString, int> m_fieldByFoldedName;
    std::shared_ptr<const std::vector<std::uint32_t>> m_view;
    std::unordered_map<qint64, std::vector<std::uint32_t>> m_linkIndex; // built on first use
    bool m_linkIndexBuilt = false;
    QString m_sort;
    int m_pos = 0;
    bool m_eof = true;
    bool m_bof = true;
};

} // namespace kelvane
