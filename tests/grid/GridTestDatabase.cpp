// SPDX-License-Identifier: GPL-3.0-or-later
#include "GridTestDatabase.h"

#include "data/DatabaseError.h"
#include "data/DocumentSql.h"
#include "ReferentielSchema.h"
#include "StandardFields.h"

#include <QDateTime>
#include <QDir>

using namespace Qt::StringLiterals;

namespace {

QVariantMap document(const QString &code, const QDateTime &version, int year, const QString &title,
                     const QString &type, int order, const QStringList &flags)
{
    QVariantMap d{{u"CodeDoc"_s, code},
                  {u"dateversion"_s, version},
                  {u"AnnéeEdition"_s, year},
                  {u"IntituléDoc"_s, title},
                  {u"LienDoc"_s, u"L"_s + code},
                  {u"Réfdoc"_s, u"REF "_s + code},
                  {u"NatureDoc"_s, u"N1"_s},
                  {u"TypeDoc"_s, type},
                  {u"TypeDocDétail"_s, u"D1"_s},
                  {u"TrieDoc"_s, order}};
    for (const QString &flag : flags)
        d.insert(flag, true);
    return d;
}

QDateTime day(int y, int m, int d, QTime time = QTime(0, 0))
{
    return QDateTime(QDate(y, m, d), time);
}

} // namespace

QList<QVariantMap> GridTestDatabase::documents()
{
    return {
        document(u"C1"_s, day(2003, 5, 17), 2003, u"a;b"_s, u"T1"_s, 1, {u"Réalisation"_s, u"ConceptionEtudes"_s}),
        document(u"C2"_s, day(2010, 1, 2, QTime(14, 30, 5)), 2010, u"ligne 1\r\nligne 2"_s, u"T1"_s, 2,
                 {u"ContrôleTechnique"_s}),
        document(u"C3"_s, day(1999, 12, 31), 1999, u"dit \"oui\", non"_s, u"T1"_s, 3,
                 {u"Livraison"_s, u"MaitriseOeuvre"_s}),
        document(u"C4"_s, day(2015, 6, 1), 2015, u"Œuvre œ € é"_s, u"T1"_s, 4, {u"ExigencesHabitabilité"_s}),
        document(u"C5"_s, day(2001, 2, 3), 2001, u"Zinc"_s, u"T2"_s, 5, {}),
        document(u"C6"_s, day(1987, 7, 8), 1987, u"Acier"_s, u"T2"_s, 6, {}),
    };
}

QString GridTestDatabase::exportedHeader()
{
    return u"CodeDoc;DateVersion;AnnéeEdition;Réalisation;IntituléDoc;LienDoc;NatureDoc;Réfdoc;TypeDoc;"
           "TypeDocDétail;ConceptionEtudes;ContrôleTechnique;ExigencesHabitabilité;Livraison;MaitriseOeuvre"_s;
}

QStringList GridTestDatabase::exportedLines()
{
    return {
        u"C1;17/05/2003;2003;Vrai;a.,b;LC1;Normes;REF C1;Normes NA;Béton;Vrai;Faux;Faux;Faux;Faux"_s,
        u"C2;02/01/2010 14:30:05;2010;Faux;ligne 1| ligne 2;LC2;Normes;REF C2;Normes NA;Béton;Faux;Vrai;Faux;Faux;Faux"_s,
        u"C3;31/12/1999;1999;Faux;dit \"oui\", non;LC3;Normes;REF C3;Normes NA;Béton;Faux;Faux;Faux;Vrai;Vrai"_s,
        u"C4;01/06/2015;2015;Faux;Œuvre œ € é;LC4;Normes;REF C4;Normes NA;Béton;Faux;Faux;Vrai;Faux;Faux"_s,
        u"C5;03/02/2001;2001;Faux;Zinc;LC5;Normes;REF C5;Arrêtés;Béton;Faux;Faux;Faux;Faux;Faux"_s,
        u"C6;08/07/1987;1987;Faux;Acier;LC6;Normes;REF C6;Arrêtés;Béton;Faux;Faux;Faux;Faux;Faux"_s,
    };
}

QByteArray GridTestDatabase::exportedFile(const QStringList &lines)
{
    // The texts hold only Latin-1 letters and these three cp1252 extras.
    QByteArray out;
    for (const QString &l : lines) {
        QString text = l;
        text.replace(u'Œ', QChar(0x8C)).replace(u'œ', QChar(0x9C)).replace(u'€', QChar(0x80));
        out += text.toLatin1() + "\r\n";
    }
    return out;
}

GridTestDatabase::GridTestDatabase() : m_previous(QDir::currentPath()) {}

GridTestDatabase::~GridTestDatabase()
{
    m_module.reset();
    QDir::setCurrent(m_previous);
}

bool GridTestDatabase::open(QString *error)
{
    fixtures::Referentiel ref;
    ref.natures = {{{u"codeNatureDoc"_s, u"N1"_s}, {u"NatureDoc"_s, u"Normes"_s}, {u"TrieNatureDoc"_s, 1}}};
    ref.types = {{{u"codeTypeDoc"_s, u"T1"_s}, {u"TypeDoc"_s, u"Normes NA"_s}, {u"LienNatureDoc"_s, u"N1"_s},
                  {u"TrieTypeDoc"_s, 1}},
                 {{u"codeTypeDoc"_s, u"T2"_s}, {u"TypeDoc"_s, u"Arrêtés"_s}, {u"LienNatureDoc"_s, u"N1"_s},
                  {u"TrieTypeDoc"_s, 2}}};
    ref.details = {{{u"codeTypeDocDétail"_s, u"D1"_s}, {u"TypeDocDétail"_s, u"Béton"_s},
                    {u"LienTypeDoc"_s, u"T1"_s}, {u"TrieTypeDocDétail"_s, u"1"_s}}};
    ref.fields = fixtures::standardFields();
    ref.documents = documents();
    if (!m_dir.isValid() || !fixtures::writeReferentiel(m_dir.filePath(u"Referentiel.mdb"_s), ref, error))
        return false;
    QDir::setCurrent(m_dir.path());
    try {
        m_module = std::make_unique<kelvane::TdmR>();
        m_module->create();
        kelvane::Dataset *results = m_module->SQuery;
        results->close();
        results->setSql(kelvane::DocumentSql::resultQuery({}) + kelvane::DocumentSql::resultOrder());
        results->open();
    } catch (const kelvane::DatabaseError &e) {
        *error = e.text();
        return false;
    }
    return true;
}
