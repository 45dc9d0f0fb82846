// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/DataSource.h"

#include "data/Dataset.h"

namespace kelvane {

DataSource::DataSource(QObject *parent, Dataset *dataSet) : QObject(parent), m_dataSet(dataSet) {}

void DataSource::setDataSet(Dataset *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    m_dataSet = dataSet;
    Q_EMIT dataSetChanged(dataSet);
}

} // namespace kelvane
