// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/FieldCatalogue.h"

#include "data/Dataset.h"

using namespace Qt::StringLiterals;

namespace kelvane::search {

int FieldCatalogue::row(const QString &nomchamp) const
{
    if (!m_fields.isOpen())
        return -1;
    const int name = m_fields.requireField(u"nomchamp"_s);
    for (int r = 0; r < m_fields.recordCount(); ++r) {
        if (m_fields.plainStringAt(r, name) == nomchamp)
            return r;
    }
    return -1;
}

QString FieldCatalogue::typechamp(const QString &nomchamp) const
{
    const int r = row(nomchamp);
    return r < 0 ? QString() : m_fields.plainStringAt(r, m_fields.requireField(u"typechamp"_s));
}

} // namespace kelvane::search
