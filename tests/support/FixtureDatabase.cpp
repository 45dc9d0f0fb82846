// SPDX-License-Identifier: GPL-3.0-or-later
#include "FixtureDatabase.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace testing {

// m_previous is taken before anything can fail, so the destructor always has a folder to go back
// to.
FixtureDatabase::FixtureDatabase(const fixtures::Referentiel &referentiel)
    : m_previous(QDir::currentPath())
{
    // On any failure m_error is set, ok() turns false and the working folder is left unchanged.
    if (!m_dir.isValid()) {
        m_error = u"no temporary folder"_s;
        return;
    }
    // writeReferentiel is given &m_error to fill when it returns false.
    if (!fixtures::writeReferentiel(m_dir.filePath(u"Referentiel.mdb"_s), referentiel, &m_error))
        return;
    // The folder becomes current only after Referentiel.mdb is written, so code that opens it by
    // its plain name finds it.
    QDir::setCurrent(m_dir.path());
}

// Restores the saved folder even when the constructor failed and never changed it.
FixtureDatabase::~FixtureDatabase()
{
    QDir::setCurrent(m_previous);
}

fixtures::Referentiel baseReferentiel()
{
    fixtures::Referentiel r;
    // Each row is a map from column name to value. The natures' codes 1 and 2 are what
    // LienNatureDoc points to below.
    r.natures = {
        {{u"codeNatureDoc"_s, u"1"_s}, {u"NatureDoc"_s, u"Réglementation"_s}, {u"TrieNatureDoc"_s, 1}},
        {{u"codeNatureDoc"_s, u"2"_s}, {u"NatureDoc"_s, u"Normalisation"_s}, {u"TrieNatureDoc"_s, 2}},
    };
    r.types = {
        {{u"codeTypeDoc"_s, u"T1"_s}, {u"TypeDoc"_s, u"Lois"_s}, {u"LienNatureDoc"_s, u"1"_s}, {u"TrieTypeDoc"_s, 1}},
        {{u"codeTypeDoc"_s, u"T2"_s}, {u"TypeDoc"_s, u"DTR"_s}, {u"LienNatureDoc"_s, u"1"_s}, {u"TrieTypeDoc"_s, 2}},
        {{u"codeTypeDoc"_s, u"T3"_s}, {u"TypeDoc"_s, u"Normes NA"_s}, {u"LienNatureDoc"_s, u"2"_s}, {u"TrieTypeDoc"_s, 3}},
    };
    // Details link to types through LienTypeDoc. Their Trie values are strings, unlike those of
    // the other tables, so compared as text "10" comes before "9".
    r.details = {
        {{u"codeTypeDocDétail"_s, u"D1"_s}, {u"TypeDocDétail"_s, u"Textes généraux"_s}, {u"LienTypeDoc"_s, u"T1"_s}, {u"TrieTypeDocDétail"_s, u"1"_s}},
        {{u"codeTypeDocDétail"_s, u"D2"_s}, {u"TypeDocDétail"_s, u"Calcul"_s}, {u"LienTypeDoc"_s, u"T2"_s}, {u"TrieTypeDocDétail"_s, u"9"_s}},
        {{u"codeTypeDocDétail"_s, u"D3"_s}, {u"TypeDocDétail"_s, u"Séismes"_s}, {u"LienTypeDoc"_s, u"T2"_s}, {u"TrieTypeDocDétail"_s, u"10"_s}},
        {{u"codeTypeDocDétail"_s, u"D4"_s}, {u"TypeDocDétail"_s, u"Calcul"_s}, {u"LienTypeDoc"_s, u"T3"_s}, {u"TrieTypeDocDétail"_s, u"11"_s}},
    };
    // One row of the field table. Chapter fields (Gn1, Nn1) get an empty Rech, and searchable ones
    // get "1".
    auto field = [](const QString &h, const QString &label, const QString &name, const QString &type,
                    const QVariant &rech, int trie) {
        return QVariantMap{{u"Hierarchie"_s, h}, {u"LibelleChamps"_s, label}, {u"nomchamp"_s, name},
                           {u"typechamp"_s, type}, {u"Rech"_s, rech}, {u"Trie"_s, trie}};
    };
    // Réalisation appears twice, once as a Gn1 chapter field and once as a searchable field sorted
    // at 16.
    r.fields = {
        field(u"Gn1"_s, u"Exigences d'habitabilité"_s, u"ExigencesHabitabilité"_s, u"bit"_s, {}, 1),
        field(u"Gn1"_s, u"Conception et études"_s, u"ConceptionEtudes"_s, u"bit"_s, {}, 2),
        field(u"Gn1"_s, u"Réalisation"_s, u"Réalisation"_s, u"bit"_s, {}, 3),
        field(u"Gn1"_s, u"Livraison"_s, u"Livraison"_s, u"bit"_s, {}, 4),
        field(u"Nn1"_s, u"Niveau 1"_s, u"NiveauDoc1"_s, u"bit"_s, {}, 5),
        field(u"Nn1"_s, u"Niveau 2"_s, u"NiveauDoc2"_s, u"bit"_s, {}, 6),
        field(u"Rech"_s, u"Intitulé du document"_s, u"IntituléDoc"_s, u"txt"_s, u"1"_s, 10),
        field(u"Rech"_s, u"Référence"_s, u"Réfdoc"_s, u"txt"_s, u"1"_s, 11),
        field(u"Rech"_s, u"Nature"_s, u"NatureDoc"_s, u"typ"_s, u"1"_s, 12),
        field(u"Rech"_s, u"Type"_s, u"TypeDoc"_s, u"typ"_s, u"1"_s, 13),
        field(u"Rech"_s, u"Contenu"_s, u"TypeDocDétail"_s, u"typ"_s, u"1"_s, 14),
        field(u"Rech"_s, u"Année d'édition"_s, u"AnnéeEdition"_s, u"dat"_s, u"1"_s, 15),
        field(u"Rech"_s, u"Réalisation"_s, u"Réalisation"_s, u"bit"_s, u"1"_s, 16),
    };
    return r;
}

// For example, document("X", "t", u"D2") yields TypeDoc T2, NatureDoc 1, LienDoc X, TrieDoc 1 and
// AnnéeEdition 2000.
QVariantMap document(const QString &code, const QString &title, const QString &detail,
                     std::initializer_list<std::pair<QString, QVariant>> more)
{
    // The detailed type decides the type and nature, as in a real reference.
    static const QHash<QString, std::pair<QString, QString>> parents = {
        {u"D1"_s, {u"T1"_s, u"1"_s}}, {u"D2"_s, {u"T2"_s, u"1"_s}},
        {u"D3"_s, {u"T2"_s, u"1"_s}}, {u"D4"_s, {u"T3"_s, u"2"_s}}};
    QVariantMap row{{u"CodeDoc"_s, code}, {u"IntituléDoc"_s, title}, {u"TypeDocDétail"_s, detail},
                    {u"LienDoc"_s, code}, {u"TrieDoc"_s, 1}, {u"AnnéeEdition"_s, 2000}};
    // A detail missing from parents leaves TypeDoc and NatureDoc out of the row altogether.
    if (const auto it = parents.constFind(detail); it != parents.constEnd()) {
        row.insert(u"TypeDoc"_s, it->first);
        row.insert(u"NatureDoc"_s, it->second);
    }
    // Inserted last, so an entry in more replaces a default or a derived TypeDoc or NatureDoc.
    for (const auto &[key, value] : more)
        row.insert(key, value);
    return row;
}

} // namespace testing
