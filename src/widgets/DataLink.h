// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Dataset.h"
#include "data/DataSource.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

namespace kelvane {

// Follows whatever dataset a data source points at and calls back when
// that dataset's rows, current row or state change: what a data-aware
// control needs to stay in step.
class DataLink {
public:
    explicit DataLink(QObject *owner, std::function<void()> changed);
    ~DataLink();
    DataLink(const DataLink &) = delete;
    DataLink &operator=(const DataLink &) = delete;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    Dataset *dataSet() const;

private:
    void attach(Dataset *dataset);
    void detach();

    QObject *m_owner;
    std::function<void()> m_changed;
    QPointer<DataSource> m_source;
    QMetaObject::Connection m_sourceSignal;
    QList<QMetaObject::Connection> m_datasetSignals;
};

} // namespace kelvane
