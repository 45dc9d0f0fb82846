// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/DocumentSql.h"

using namespace Qt::StringLiterals;

namespace kelvane::DocumentSql {
namespace {

// Columns of RTableprincip unless qualified.
const QStringList &fullColumns()
{
    static const QStringList columns = {
        u"CodeDoc"_s, u"dateversion"_s, u"AnnéeEdition"_s, u"IntituléDoc"_s, u"ComplIntituleDoc"_s,
        u"LienDoc"_s, u"RNatureDoc.NatureDoc"_s, u"Réfdoc"_s, u"RTypeDoc.TypeDoc"_s,
        u"RTypeDocDétail.TypeDocDétail"_s, u"ConceptionEtudes"_s, u"ContrôleTechnique"_s,
        u"ExigencesHabitabilité"_s, u"Livraison"_s, u"MaitriseOeuvre"_s, u"Réalisation"_s, u"PrSol"_s,
        u"PrInfrastr"_s, u"PrSuperstr"_s, u"PrEtancheite"_s, u"PrMateriaux"_s, u"PrNGranulat"_s,
        u"PrNBeton"_s, u"PrNLyantHydraulique"_s, u"PrNCiment"_s, u"PrNPlanchet"_s, u"PrNFacade"_s,
        u"PrNBrique"_s, u"PrAcier"_s, u"PrInfraFondation"_s, u"PrInfraFondProf"_s, u"PrinfraSsol"_s,
        u"PrinfraDallage"_s, u"PrSuperStrCM"_s, u"PrSuperStrCMStGle"_s, u"PrSuperStrCMPautoStb"_s,
        u"PrSuperStrCMPautoStbSection"_s, u"PrSuperStrCMPautoStbPoteau"_s,
        u"PrSuperStrCMPautoStbTraverse"_s, u"PrSuperStrCMPautoStbAssemblage"_s,
        u"PrSuperStrCMPaleTriang"_s, u"PrSuperStrCMPaleTriangSect"_s,
        u"PrSuperStrCMPaleTriangAssembage"_s, u"PrSuperStrBA"_s, u"PrSuperStrBAStGle"_s,
        u"PrSuperStrBAEstr"_s, u"PrSuperStrBAEstrVoil"_s, u"PrSuperStrBAEstrPotPout"_s,
        u"PrSuperStrBAEstrPlancher"_s, u"PrSuperStrBAEstrEscalier"_s, u"PrSuperStrBAEstrPorteFaux"_s,
        u"PrSuperStrBAEstrAcrotere"_s, u"PrSuperStrCB"_s, u"PrSuperStrMixte"_s,
        u"PrEtancheiteInacc"_s, u"PrAutOuvrage"_s, u"PrAutOuvrageMsout"_s, u"PrAutOuvragePylone"_s,
        u"PrAutOuvrageSilos"_s, u"PrClosCouvert"_s, u"PrEtancheiteAcc"_s, u"PrInfraFondSuper"_s,
        u"TrieDoc"_s, u"PrCET"_s, u"PrToiture"_s, u"PrEtancheiteJardin"_s,
    };
    return columns;
}

QString qualified(const QString &column)
{
    return column.contains(u'.') ? column : u"RTableprincip."_s + column;
}

QString unqualified(const QString &column)
{
    return column.section(u'.', -1);
}

FieldKind kindOf(const QString &column)
{
    const QString name = unqualified(column);
    if (name == u"dateversion"_s)
        return FieldKind::DateTime;
    if (name == u"AnnéeEdition"_s || name == u"TrieDoc"_s)
        return FieldKind::Integer;
    static const QStringList texts = {u"CodeDoc"_s, u"IntituléDoc"_s, u"ComplIntituleDoc"_s,
                                      u"LienDoc"_s, u"NatureDoc"_s, u"Réfdoc"_s,
                                      u"TypeDoc"_s, u"TypeDocDétail"_s};
    return texts.contains(name) ? FieldKind::Text : FieldKind::Boolean;
}

QString selectList(const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns)
        out << qualified(c);
    return out.join(u", "_s);
}

// The order of every document list; ties keep the file's order. The
// lookups play no part in the choice or the order.
const QString &listOrder()
{
    static const QString order =
        u" ORDER BY RTableprincip.TrieDoc, RTableprincip.AnnéeEdition DESC, RTableprincip.rowid"_s;
    return order;
}

} // namespace

QString documentJoin()
{
    // The same rows as "RTypeDocDétail RIGHT JOIN (RTypeDoc RIGHT JOIN
    // (RNatureDoc RIGHT JOIN RTableprincip ...)...)...": every document once,
    // each lookup attached where its code matches. Written from the document
    // table's side so that its rowid, the file's order, can break ties.
    return u"FROM RTableprincip "
           "LEFT JOIN RNatureDoc ON RNatureDoc.codeNatureDoc = RTableprincip.NatureDoc "
           "LEFT JOIN RTypeDoc ON RTypeDoc.codeTypeDoc = RTableprincip.TypeDoc "
           "LEFT JOIN RTypeDocDétail ON RTypeDocDétail.codeTypeDocDétail = RTableprincip.TypeDocDétail"_s;
}

QStringList fullProjection()
{
    QStringList out;
    for (const QString &c : fullColumns())
        out << qualified(c);
    return out;
}

QStringList gridProjection()
{
    QStringList out;
    for (const QString &c : fullColumns().mid(0, 16)) {
        if (c != u"ComplIntituleDoc"_s)
            out << qualified(c);
    }
    return out;
}

QList<FieldDecl> fullProjectionFields()
{
    // Sixteen lists declare them: made once, shared.
    static const QList<FieldDecl> fields = [] {
        QList<FieldDecl> made;
        for (const QString &c : fullColumns())
            made.append({unqualified(c), kindOf(c)});
        return made;
    }();
    return fields;
}

QList<FieldDecl> gridFields()
{
    // The order result lists expose and export, which is not the query's.
    static const QStringList names = {u"CodeDoc"_s, u"DateVersion"_s, u"AnnéeEdition"_s, u"Réalisation"_s,
                                      u"IntituléDoc"_s, u"LienDoc"_s, u"NatureDoc"_s, u"Réfdoc"_s,
                                      u"TypeDoc"_s, u"TypeDocDétail"_s, u"ConceptionEtudes"_s,
                                      u"ContrôleTechnique"_s, u"ExigencesHabitabilité"_s, u"Livraison"_s,
                                      u"MaitriseOeuvre"_s};
    QList<FieldDecl> fields;
    for (const QString &n : names)
        fields.append({n, n == u"DateVersion"_s ? FieldKind::DateTime : kindOf(n)});
    return fields;
}

QString documentProjection()
{
    static const QString projection = u"SELECT "_s + selectList(fullColumns()) + u", RTableprincip.rowid "_s
        + documentJoin() + u" ORDER BY RTableprincip.rowid"_s;
    return projection;
}

QString documentListCondition(const QString &flagColumn)
{
    return u"(((RTableprincip."_s + flagColumn + u")=true)) and fiches<>true"_s;
}

QString dataSheetCondition()
{
    return u"fiches=true"_s;
}

QString selectionOf(const QString &condition)
{
    // The rowids of a list's documents in the list's order.
    return u"SELECT RTableprincip.rowid FROM RTableprincip WHERE "_s + condition + listOrder();
}

QString selectionsInOneRun(const QStringList &conditions)
{
    // A condition's value is what WHERE would test: the row is picked where
    // it is neither null nor zero.
    QString sql = u"SELECT RTableprincip.rowid"_s;
    for (const QString &condition : conditions)
        sql += u", ("_s + condition + u')';
    return sql + u" FROM RTableprincip"_s + listOrder();
}

QString typeListColumns()
{
    return u"RTypeDoc.codeTypeDoc, RTypeDoc.TypeDoc, RTypeDoc.LienNatureDoc"_s;
}

QString detailedTypeListColumns()
{
    return u"RTypeDocDétail.codeTypeDocDétail, RTypeDocDétail.TypeDocDétail, RTypeDocDétail.LienTypeDoc"_s;
}

QString typeList(const QString &flagColumn)
{
    return u"SELECT "_s + typeListColumns()
        + u" FROM RTypeDoc INNER JOIN RTableprincip ON RTypeDoc.codeTypeDoc = RTableprincip.TypeDoc "
          "WHERE (((RTableprincip."_s
        + flagColumn + u")=true)) GROUP BY "_s + typeListColumns();
}

QString detailedTypeList(const QString &flagColumn)
{
    return u"SELECT "_s + detailedTypeListColumns()
        + u" FROM RTypeDocDétail INNER JOIN RTableprincip "
          "ON RTypeDocDétail.codeTypeDocDétail = RTableprincip.TypeDocDétail WHERE (((RTableprincip."_s
        + flagColumn + u")=true)) GROUP BY "_s + detailedTypeListColumns();
}

QString resultOrder()
{
    return u" ORDER BY RNatureDoc.TrieNatureDoc, RTypeDoc.TrieTypeDoc, RTypeDocDétail.TrieTypeDocDétail, "
           "RTableprincip.TrieDoc, RTableprincip.AnnéeEdition DESC, RTableprincip.rowid"_s;
}

QString resultQuery(const QString &filter)
{
    QString sql = u"SELECT "_s + gridProjection().join(u", "_s) + u" "_s + documentJoin();
    if (!filter.isEmpty())
        sql += u" WHERE "_s + filter;
    return sql;
}

QString countQuery(const QString &filter)
{
    QString sql = u"SELECT count(CodeDoc) as nombreEnr "_s + documentJoin();
    if (!filter.isEmpty())
        sql += u" WHERE "_s + filter;
    return sql;
}

} // namespace kelvane::DocumentSql
