// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ReferentielSchema.h"

#include <QString>
#include <QTemporaryDir>

#include <initializer_list>
#include <utility>

namespace testing {

// Writes a Referentiel.mdb made of the given rows into a fresh temporary
// folder and makes that folder the working directory, as the program
// expects; the previous working directory comes back on destruction.
class FixtureDatabase {
public:
    explicit FixtureDatabase(const fixtures::Referentiel &referentiel);
    ~FixtureDatabase();
    FixtureDatabase(const FixtureDatabase &) = delete;
    FixtureDatabase &operator=(const FixtureDatabase &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
    QString m_error;
};

// A small coherent reference: two natures, three types, four detailed
// types, the phase and level chapters and a few searchable fields; no
// documents.
fixtures::Referentiel baseReferentiel();

// A document row: CodeDoc, title, nature/type/detailed-type codes, then any
// other columns.
QVariantMap document(const QString &code, const QString &title, const QString &detail,
                     std::initializer_list<std::pair<QString, QVariant>> more = {});

} // namespace testing
