// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/DataLink.h"

#include <QComboBox>
#include <QString>

namespace kelvane {

// A drop-down list over every row of a lookup dataset, in the dataset's
// order: it shows the label field, and choosing an entry makes that row
// the dataset's current row, from which the caller reads the code. No
// entry is chosen until the user picks one.
class LookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit LookupComboBox(QWidget *parent = nullptr);

    void setListSource(DataSource *source, const QString &listField, const QString &keyField);
    // The code of the lookup dataset's current row.
    QString keyValue() const;

private:
    void reload();
    void choose(int index);

    QString m_listField;
    QString m_keyField;
    DataLink m_link;
    bool m_loading = false;
};

} // namespace kelvane
