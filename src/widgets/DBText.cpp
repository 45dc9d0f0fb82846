// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/DBText.h"

#include "data/Dataset.h"

namespace kelvane {

DBText::DBText(QWidget *parent) : QLabel(parent), m_link(this, [this] { refresh(); }) {}

void DBText::setDataField(const QString &field)
{
    m_field = field;
    refresh();
}

void DBText::refresh()
{
    const Dataset *dataset = m_link.dataSet();
    const bool shown = dataset && dataset->isOpen() && !m_field.isEmpty() && dataset->fieldIndex(m_field) >= 0;
    setText(shown ? dataset->asString(m_field) : QString());
}

} // namespace kelvane
