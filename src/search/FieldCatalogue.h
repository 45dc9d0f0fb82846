// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kelvane {
class Dataset;
}

namespace kelvane::search {

// The searchable-field catalogue (Snomchamps, rows of RNomChamps): the
// kind of input of a field, looked up by its nomchamp.
class FieldCatalogue {
public:
    explicit FieldCatalogue(const Dataset &snomchamps) : m_fields(snomchamps) {}

    bool contains(const QString &nomchamp) const { return row(nomchamp) >= 0; }
    // typechamp of the field; empty when the field is not listed.
    QString typechamp(const QString &nomchamp) const;

private:
    int row(const QString &nomchamp) const;

    const Dataset &m_fields;
};

} // namespace kelvane::search
