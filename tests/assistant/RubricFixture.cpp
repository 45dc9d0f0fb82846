// SPDX-License-Identifier: GPL-3.0-or-later
#include "RubricFixture.h"

#include "assistant/HotSpots.h"
#include "FixtureDatabase.h"

using namespace Qt::StringLiterals;

namespace rubricfixture {

QString plainCode(int n)
{
    return u"R%1"_s.arg(n, 2, 10, QChar(u'0'));
}

fixtures::Referentiel referentiel()
{
    const QStringList rubrics = kelvane::assistant::rubricColumns();
    fixtures::Referentiel r = testing::baseReferentiel();
    r.documents.append(testing::document(u"NONE"_s, u"Sans rubrique"_s, u"D1"_s));
    for (int n = 0; n < 25; ++n) {
        // Nature 2 for R00, so that BOTH (nature 1) comes first.
        r.documents.append(testing::document(plainCode(n), u"Document %1"_s.arg(n), n == 0 ? u"D4"_s : u"D1"_s,
                                             {{rubrics.at(n), true}}));
    }
    r.documents.append(testing::document(u"BOTH"_s, u"Deux rubriques"_s, u"D1"_s,
                                         {{rubrics.at(0), true}, {rubrics.at(1), true}, {u"TrieDoc"_s, 0}}));
    r.documents.append(testing::document(u"R02NEW"_s, u"Document 2, nouvelle édition"_s, u"D1"_s,
                                         {{rubrics.at(2), true}, {u"AnnéeEdition"_s, 2010}}));
    r.documents.append(testing::document(u"R03ORPHAN"_s, u"Document sans nature"_s, u"D9"_s,
                                         {{rubrics.at(3), true}, {u"NatureDoc"_s, u"9"_s}, {u"TypeDoc"_s, u"T9"_s}}));
    return r;
}

QStringList expectedCodes(int n)
{
    switch (n) {
    case 0: return {u"BOTH"_s, u"R00"_s};
    case 1: return {u"BOTH"_s, u"R01"_s};
    case 2: return {u"R02NEW"_s, u"R02"_s};
    case 3: return {u"R03ORPHAN"_s, u"R03"_s};
    case 25: return {};
    default: return {plainCode(n)};
    }
}

} // namespace rubricfixture
