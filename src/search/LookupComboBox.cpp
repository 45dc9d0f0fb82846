// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/LookupComboBox.h"

#include "data/Dataset.h"

namespace kelvane {

LookupComboBox::LookupComboBox(QWidget *parent) : QComboBox(parent), m_link(this, [this] { reload(); })
{
    connect(this, &QComboBox::activated, this, &LookupComboBox::choose);
}

void LookupComboBox::setListSource(DataSource *source, const QString &listField, const QString &keyField)
{
    m_listField = listField;
    m_keyField = keyField;
    m_link.setDataSource(source);
}

QString LookupComboBox::keyValue() const
{
    const Dataset *dataset = m_link.dataSet();
    return dataset && dataset->isOpen() ? dataset->asString(m_keyField) : QString();
}

void LookupComboBox::reload()
{
    // Moving the dataset's cursor after a choice calls back here too; the
    // entries only change when the set of rows does.
    if (m_loading)
        return;
    const Dataset *dataset = m_link.dataSet();
    QStringList labels;
    QStringList keys;
    if (dataset && dataset->isOpen() && !m_listField.isEmpty()) {
        const int label = dataset->requireField(m_listField);
        const int key = dataset->requireField(m_keyField);
        for (int r = 0; r < dataset->recordCount(); ++r) {
            labels << dataset->plainStringAt(r, label);
            keys << dataset->plainStringAt(r, key);
        }
    }
    QStringList current;
    for (int i = 0; i < count(); ++i)
        current << itemData(i).toString();
    QStringList currentLabels;
    for (int i = 0; i < count(); ++i)
        currentLabels << itemText(i);
    if (keys == current && labels == currentLabels)
        return;

    const QString chosen = currentIndex() >= 0 ? itemData(currentIndex()).toString() : QString();
    m_loading = true;
    clear();
    for (qsizetype i = 0; i < labels.size(); ++i)
        addItem(labels[i], keys[i]);
    setCurrentIndex(chosen.isNull() ? -1 : int(keys.indexOf(chosen)));
    m_loading = false;
}

void LookupComboBox::choose(int index)
{
    Dataset *dataset = m_link.dataSet();
    if (!dataset || !dataset->isOpen() || index < 0)
        return;
    // Entries are the dataset's rows in order; the key finds the row even
    // if the dataset was re-sorted since the list was filled.
    const QString key = itemData(index).toString();
    const int field = dataset->requireField(m_keyField);
    int position = index;
    if (position >= dataset->recordCount() || dataset->plainStringAt(position, field) != key) {
        position = -1;
        for (int r = 0; r < dataset->recordCount() && position < 0; ++r) {
            if (dataset->plainStringAt(r, field) == key)
                position = r;
        }
    }
    if (position < 0)
        return;
    m_loading = true;
    dataset->setPosition(position);
    m_loading = false;
}

} // namespace kelvane
