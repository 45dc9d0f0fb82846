// SPDX-License-Identifier: GPL-3.0-or-later
#include "grid/DatasetTableModel.h"

#include "data/Dataset.h"
#include "data/DataSource.h"

using namespace Qt::StringLiterals;

namespace kelvane {

DatasetTableModel::DatasetTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void DatasetTableModel::setDataSource(DataSource *source)
{
    if (source == m_source)
        return;
    disconnect(m_sourceLink);
    m_source = source;
    if (source)
        m_sourceLink = connect(source, &DataSource::dataSetChanged, this, &DatasetTableModel::bindDataset);
    bindDataset(source ? source->dataSet() : nullptr);
}

void DatasetTableModel::bindDataset(Dataset *dataset)
{
    for (const auto &link : std::as_const(m_datasetLinks))
        disconnect(link);
    m_datasetLinks.clear();
    m_dataset = dataset;
    if (dataset) {
        m_datasetLinks << connect(dataset, &Dataset::rowsReset, this, &DatasetTableModel::resetRows)
                       << connect(dataset, &Dataset::currentRowChanged, this,
                                  &DatasetTableModel::followCurrent);
    }
    resetRows();
}

void DatasetTableModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_declared = columns;
    m_columns.clear();
    rebuildColumns();
    m_rowCount = m_dataset && m_dataset->isOpen() ? m_dataset->recordCount() : 0;
    m_currentRow = datasetRow();
    endResetModel();
    Q_EMIT columnsRebuilt();
    Q_EMIT currentRowChanged(m_currentRow);
}

bool DatasetTableModel::rebuildColumns()
{
    QList<GridColumn> columns = m_declared;
    if (columns.isEmpty()) {
        if (!m_dataset || !m_dataset->isOpen()) {
            // Keep the previous generated columns: a closed dataset still has its titles.
            columns = m_columns;
        } else {
            for (int f = 0; f < m_dataset->fieldCount(); ++f)
                columns.append(GridColumn{m_dataset->fieldName(f), {}, 64, {}, {}, {}, {}});
        }
    }
    bool changed = columns.size() != m_columns.size();
    for (qsizetype i = 0; !changed && i < columns.size(); ++i)
        changed = columns[i].field != m_columns[i].field;
    if (changed)
        m_columns = columns;

    m_fields.clear();
    for (const GridColumn &column : std::as_const(m_columns))
        m_fields.append(m_dataset && m_dataset->isOpen() ? m_dataset->fieldIndex(column.field) : -1);
    return changed;
}

int DatasetTableModel::datasetRow() const
{
    if (!m_dataset || !m_dataset->isOpen() || m_dataset->isEmpty())
        return -1;
    return m_dataset->position();
}

void DatasetTableModel::resetRows()
{
    beginResetModel();
    const bool rebuilt = rebuildColumns();
    m_rowCount = m_dataset && m_dataset->isOpen() ? m_dataset->recordCount() : 0;
    m_currentRow = datasetRow();
    endResetModel();
    if (rebuilt)
        Q_EMIT columnsRebuilt();
    Q_EMIT currentRowChanged(m_currentRow);
}

void DatasetTableModel::followCurrent()
{
    const int row = datasetRow();
    if (row == m_currentRow)
        return;
    const int previous = m_currentRow;
    m_currentRow = row;
    if (previous >= 0 && previous < m_rowCount)
        Q_EMIT headerDataChanged(Qt::Vertical, previous, previous);
    if (row >= 0 && row < m_rowCount)
        Q_EMIT headerDataChanged(Qt::Vertical, row, row);
    Q_EMIT currentRowChanged(row);
}

int DatasetTableModel::fieldOf(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields[column] : -1;
}

void DatasetTableModel::setTitleColors(int column, const QColor &back, const QColor &font)
{
    if (column < 0 || column >= m_columns.size())
        return;
    GridColumn &c = m_columns[column];
    if (c.titleBackColor == back && c.titleFontColor == font)
        return;
    c.titleBackColor = back;
    c.titleFontColor = font;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

int DatasetTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int DatasetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const int field = m_fields[index.column()];
        if (field < 0 || !m_dataset || !m_dataset->isOpen())
            return QString();
        return m_dataset->plainStringAt(index.row(), field);
    }
    case Qt::TextAlignmentRole: {
        const Qt::Alignment alignment = m_columns[index.column()].alignment;
        const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
        return QVariant::fromValue((horizontal ? horizontal : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant DatasetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return section == m_currentRow ? u"▶"_s : QString();
        return {};
    }
    if (section < 0 || section >= m_columns.size())
        return {};
    const GridColumn &column = m_columns[section];
    switch (role) {
    case Qt::DisplayRole:
        return column.title.isEmpty() ? column.field : column.title;
    case Qt::BackgroundRole:
        return column.titleBackColor ? QVariant(*column.titleBackColor) : QVariant();
    case Qt::ForegroundRole:
        return column.titleFontColor ? QVariant(*column.titleFontColor) : QVariant();
    case Qt::FontRole:
        return column.titleFont ? QVariant(*column.titleFont) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags DatasetTableModel::flags(const QModelIndex &index) const
{
    // Read-only: the grids only browse.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace kelvane
