// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchFixture.h"

#include "StandardFields.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace searchfixture {

fixtures::Referentiel referentiel()
{
    fixtures::Referentiel ref;
    // Codes 1, 10 and 21 share a digit: a list criterion on 1 must find only 1.
    ref.natures = {
        {{u"codeNatureDoc"_s, u"1"_s}, {u"NatureDoc"_s, u"Réglementation"_s}, {u"TrieNatureDoc"_s, 1}},
        {{u"codeNatureDoc"_s, u"10"_s}, {u"NatureDoc"_s, u"Normalisation"_s}, {u"TrieNatureDoc"_s, 2}},
        {{u"codeNatureDoc"_s, u"21"_s}, {u"NatureDoc"_s, u"Guides"_s}, {u"TrieNatureDoc"_s, 3}},
        {{u"codeNatureDoc"_s, u"3"_s}, {u"NatureDoc"_s, u"Fiches techniques"_s}, {u"TrieNatureDoc"_s, 4}},
    };
    ref.types = {
        {{u"codeTypeDoc"_s, u"T1"_s}, {u"TypeDoc"_s, u"Lois"_s}, {u"LienNatureDoc"_s, u"1"_s}, {u"TrieTypeDoc"_s, 1}},
        {{u"codeTypeDoc"_s, u"T2"_s}, {u"TypeDoc"_s, u"Normes"_s}, {u"LienNatureDoc"_s, u"10"_s}, {u"TrieTypeDoc"_s, 2}},
    };
    ref.details = {
        {{u"codeTypeDocDétail"_s, u"D1"_s}, {u"TypeDocDétail"_s, u"Construction"_s},
         {u"LienTypeDoc"_s, u"T1"_s}, {u"TrieTypeDocDétail"_s, u"a"_s}},
        {{u"codeTypeDocDétail"_s, u"D2"_s}, {u"TypeDocDétail"_s, u"Matériaux"_s},
         {u"LienTypeDoc"_s, u"T2"_s}, {u"TrieTypeDocDétail"_s, u"b"_s}},
    };
    ref.fields = fixtures::standardFields();

    auto doc = [](int n, const QString &ref, const QString &title, const QVariant &year, const QString &nature) {
        QVariantMap row{{u"CodeDoc"_s, u"D%1"_s.arg(n, 2, 10, QChar(u'0'))}, {u"Réfdoc"_s, ref},
                        {u"TrieDoc"_s, n}, {u"TypeDoc"_s, u"T1"_s}, {u"TypeDocDétail"_s, u"D1"_s}};
        if (!title.isEmpty())
            row.insert(u"IntituléDoc"_s, title);
        if (!year.isNull())
            row.insert(u"AnnéeEdition"_s, year);
        if (!nature.isEmpty())
            row.insert(u"NatureDoc"_s, nature);
        return row;
    };
    QVariantMap d1 = doc(1, u"DTR C 2.2"_s, u"Règles de l'art du béton"_s, 1990, u"1"_s);
    d1.insert(u"Livraison"_s, true);
    d1.insert(u"LienDoc"_s, u"dtr-c22"_s);
    QVariantMap d2 = doc(2, u"NA 442"_s, u"Ciment courant"_s, 2017, u"10"_s);
    d2.insert(u"fiches"_s, true);
    d2.insert(u"TypeDoc"_s, u"T2"_s);
    d2.insert(u"TypeDocDétail"_s, u"D2"_s);
    QVariantMap d3 = doc(3, u"EN 206"_s, u"Béton"_s, 1989, u"21"_s);
    d3.insert(u"ComplIntituleDoc"_s, u"Spécification"_s);
    d3.insert(u"MotCles2"_s, u"résistance ÉLEVÉE"_s);
    d3.insert(u"LienDoc"_s, u"en206"_s);
    QVariantMap d4 = doc(4, u"ISO 9001"_s, u"Qualité 100% garantie"_s, 2018, u"3"_s);
    d4.insert(u"Livraison"_s, true);
    QVariantMap d5 = doc(5, u"Vrai REC_01"_s, u"Recommandation"_s, 2000, u"21"_s);
    // Written as typography writes them: "Œ" and a ligature, found as typed.
    d5.insert(u"MotCles1"_s, u"Façade, ÉTANCHÉITÉ, coeﬃcients"_s);
    QVariantMap d6 = doc(6, u"L'habitat"_s, {}, {}, {});
    QVariantMap d7 = doc(7, u"REC-01"_s, u"Tome 1000"_s, 2005, u"10"_s);
    d7.insert(u"ComplIntituleDoc"_s, u"Mise en Œuvre"_s);
    ref.documents = {d1, d2, d3, d4, d5, d6, d7};
    return ref;
}

bool writeInto(const QString &dir, QString *error)
{
    return fixtures::writeReferentiel(QDir(dir).filePath(u"Referentiel.mdb"_s), referentiel(), error);
}

} // namespace searchfixture
