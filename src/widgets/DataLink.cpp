// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/DataLink.h"

#include "data/Dataset.h"
#include "data/DataSource.h"

namespace kelvane {

DataLink::DataLink(QObject *owner, std::function<void()> changed) : m_owner(owner), m_changed(std::move(changed)) {}

DataLink::~DataLink()
{
    detach();
    QObject::disconnect(m_sourceSignal);
}

Dataset *DataLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void DataLink::setDataSource(DataSource *source)
{
    QObject::disconnect(m_sourceSignal);
    m_source = source;
    if (source) {
        m_sourceSignal = QObject::connect(source, &DataSource::dataSetChanged, m_owner, [this](Dataset *dataset) {
            attach(dataset);
            m_changed();
        });
    }
    attach(dataSet());
    m_changed();
}

void DataLink::detach()
{
    for (const QMetaObject::Connection &c : std::as_const(m_datasetSignals))
        QObject::disconnect(c);
    m_datasetSignals.clear();
}

void DataLink::attach(Dataset *dataset)
{
    detach();
    if (!dataset)
        return;
    auto changed = [this] { m_changed(); };
    m_datasetSignals = {
        QObject::connect(dataset, &Dataset::rowsReset, m_owner, changed),
        QObject::connect(dataset, &Dataset::currentRowChanged, m_owner, changed),
        QObject::connect(dataset, &Dataset::stateChanged, m_owner, changed),
    };
}

} // namespace kelvane
