// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

namespace kelvane {

class Dataset;

// A named link to one dataset: grids, lookup lists and detail datasets
// follow the dataset through it. It can be detached (no dataset) and
// re-attached; everything bound to it follows.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr, Dataset *dataSet = nullptr);

    Dataset *dataSet() const { return m_dataSet; }
    void setDataSet(Dataset *dataSet);

Q_SIGNALS:
    void dataSetChanged(kelvane::Dataset *dataSet);

private:
    QPointer<Dataset> m_dataSet;
};

} // namespace kelvane
