// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/DataLink.h"

#include <QLabel>
#include <QString>

namespace kelvane {

// A label showing one field of the current record of a data source's
// dataset (empty while the dataset is closed or empty).
class DBText : public QLabel {
    Q_OBJECT
public:
    explicit DBText(QWidget *parent = nullptr);

    void setDataSource(DataSource *source) { m_link.setDataSource(source); }
    void setDataField(const QString &field);

private:
    void refresh();

    QString m_field;
    DataLink m_link;
};

} // namespace kelvane
