// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ReferentielSchema.h"

#include <QString>
#include <QStringList>

// The one database of the assistant's tests. Document "Rnn" has only the
// nn-th rubric (nn from 00 to 24); the last rubric has no document. A few
// more show the order and the filter:
// - "BOTH" has rubrics 00 and 01 and sorts before R00 (its nature) and R01
//   (its TrieDoc);
// - "R02NEW" is R02 with a newer edition, so it comes first;
// - "R03ORPHAN" has rubric 03 and lookup codes that match nothing, so it
//   comes before R03;
// - "NONE" has no rubric.
namespace rubricfixture {

fixtures::Referentiel referentiel();

// The documents rubric n lists, in the fixed order.
QStringList expectedCodes(int n);

// "R00" ... "R24".
QString plainCode(int n);

} // namespace rubricfixture
