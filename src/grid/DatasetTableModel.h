// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "grid/GridColumn.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMetaObject>
#include <QPointer>

namespace kelvane {

class Dataset;
class DataSource;

// The rows of a data source's dataset as a table: one row per record in the
// dataset's current order, one column per grid column. Cells hold the
// field's plain string. The vertical header marks the current record; the
// horizontal header carries each column's title and title colours.
class DatasetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetTableModel(QObject *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    Dataset *dataset() const { return m_dataset; }

    // An empty list gives one column per field of the dataset.
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    // Field index in the dataset of a column, -1 when it has none.
    int fieldOf(int column) const;
    void setTitleColors(int column, const QColor &back, const QColor &font);

    // The dataset's current record, -1 when there is none.
    int currentRow() const { return m_currentRow; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    // After every move of the dataset and every reset of the rows.
    void currentRowChanged(int row);
    // The column list was rebuilt (new fields or new declared columns).
    void columnsRebuilt();

private:
    void bindDataset(Dataset *dataset);
    void resetRows();
    void followCurrent();
    bool rebuildColumns();
    int datasetRow() const;

    QPointer<DataSource> m_source;
    QPointer<Dataset> m_dataset;
    QMetaObject::Connection m_sourceLink;
    QList<QMetaObject::Connection> m_datasetLinks;
    QList<GridColumn> m_declared;
    QList<GridColumn> m_columns;
    QList<int> m_fields;
    int m_rowCount = 0;
    int m_currentRow = -1;
};

} // namespace kelvane
