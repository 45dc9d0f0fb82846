// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Snapshot.h"

#include <QString>

#include <memory>
#include <vector>

namespace kelvane {

// An immutable view of a dataset's rows in its current order, with its
// fields: what a worker thread reads through its own cursor while the
// window keeps moving the dataset.
struct DatasetField {
    QString name;
    FieldKind kind = FieldKind::Text;
    int column = 0; // column of the snapshot
};

class DatasetRows {
public:
    DatasetRows() = default;
    DatasetRows(std::shared_ptr<const Snapshot> snapshot,
                std::shared_ptr<const std::vector<std::uint32_t>> rows,
                std::shared_ptr<const std::vector<DatasetField>> fields)
        : m_snapshot(std::move(snapshot)), m_rows(std::move(rows)), m_fields(std::move(fields)) {}

    int rowCount() const { return m_rows ? int(m_rows->size()) : 0; }
    int fieldCount() const { return m_fields ? int(m_fields->size()) : 0; }
    const DatasetField &field(int index) const { return (*m_fields)[index]; }
    QString plainString(int row, int field) const
    {
        return m_snapshot->plainString(int((*m_rows)[row]), (*m_fields)[field].column);
    }
    // For readers that take the stored values as they are (the export).
    const Snapshot &snapshot() const { return *m_snapshot; }
    int snapshotRow(int row) const { return int((*m_rows)[row]); }

private:
    std::shared_ptr<const Snapshot> m_snapshot;
    std::shared_ptr<const std::vector<std::uint32_t>> m_rows;
    std::shared_ptr<const std::vector<DatasetField>> m_fields;
};

} // namespace kelvane
