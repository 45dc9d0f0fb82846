// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ReferentielSchema.h"

#include <QString>

// The one small database of the search tests: a few documents chosen so
// that each kind of criterion, each link and each matching rule (case,
// accents, ligatures, wildcards, apostrophes, exact codes, nulls) tells a
// right answer from a wrong one.
namespace searchfixture {

fixtures::Referentiel referentiel();

// Writes Referentiel.mdb into dir; false with *error on failure.
bool writeInto(const QString &dir, QString *error);

} // namespace searchfixture
