// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/DataModule.h"

#include "data/DocumentJoinRows.h"
#include "data/DocumentQuery.h"
#include "data/DocumentsFromColumns.h"
#include "data/DocumentSql.h"
#include "data/ListSelections.h"
#include "data/RequiredSchema.h"
#include "data/UsedTypeLists.h"

using namespace Qt::StringLiterals;

namespace kelvane {

TdmR *dmR = nullptr;

namespace {

QString table(const QString &name)
{
    // A table dataset: all rows and columns, in the table's own order.
    return u"SELECT * FROM \"%1\" ORDER BY rowid"_s.arg(name);
}

// The phase whose types the phase catalogue's type lists show when they open.
QString firstPhase()
{
    return u"ConceptionEtudes"_s;
}

QString chapters(const QString &hierarchy)
{
    return u"select Hierarchie, LibelleChamps, nomchamp, typechamp from RNomChamps where Hierarchie='%1' "
           "order by Trie"_s.arg(hierarchy);
}

} // namespace

TdmR::TdmR(QObject *parent) : QObject(parent)
{
    setObjectName(u"dmR"_s);
    using namespace DocumentSql;
    const QString natures = u"select * from RNatureDoc"_s;
    const QString types = u"select * from RTypeDoc"_s;
    const QString details = u"select * from RTypeDocDétail"_s;

    TNatureDoc = declare(u"TNatureDoc"_s, DsTNatureDoc, table(u"RNatureDoc"_s));
    TTypeDoc = declare(u"TTypeDoc"_s, DsTTypeDoc, table(u"RTypeDoc"_s));
    TTypeDocDetail = declare(u"TTypeDocDetail"_s, DsTTypeDocDetail, table(u"RTypeDocDétail"_s));
    Snomchamps = declare(u"Snomchamps"_s, DsTnomChamps,
                         u"SELECT * FROM RNomChamps WHERE Rech<>'' and Rech is not null ORDER BY Trie"_s);
    DsTnomChamps->setObjectName(u"DsTnomChamps"_s);
    SQuery = declare(u"SQuery"_s, DsSQuery, {});
    selectDocuments(*SQuery, {}, {}, DocumentOrder::File);
    SChapitres = declare(u"SChapitres"_s, DsSChapitres, chapters(u"Gn1"_s));
    SnatureDoc = declare(u"SnatureDoc"_s, DsSnatureDoc,
                         u"SELECT RNatureDoc.NatureDoc, RNatureDoc.codeNatureDoc FROM RNatureDoc RIGHT JOIN "
                         "RTableprincip ON RNatureDoc.codeNatureDoc = RTableprincip.NatureDoc WHERE "
                         "(((RTableprincip.ConceptionEtudes)=true)) GROUP BY RNatureDoc.NatureDoc, "
                         "RNatureDoc.codeNatureDoc"_s);
    StprincipEx = declareList(u"StprincipEx"_s, DsStprincipEx, u"ExigencesHabitabilité"_s);
    StprincipCE = declareList(u"StprincipCE"_s, DsStprincipCE, u"ConceptionEtudes"_s);
    StprincipRE = declareList(u"StprincipRE"_s, DsStprincipRE, u"Réalisation"_s);
    StprincipLv = declareList(u"StprincipLv"_s, DsStprincipLv, u"Livraison"_s);
    STypeDoc = declare(u"STypeDoc"_s, DsSTypeDoc, typeList(firstPhase()));
    STypeDocDetail = declare(u"STypeDocDetail"_s, DsSTypeDocDetail, detailedTypeList(firstPhase()));
    IChapitres = declare(u"IChapitres"_s, DsIChapitres, chapters(u"In1"_s));
    InatureDoc = declare(u"InatureDoc"_s, DsInatureDoc, natures);
    ItprincipMo = declareList(u"ItprincipMo"_s, DsItprincipMo, u"MaitreOuvrage"_s);
    ItprincipME = declareList(u"ItprincipME"_s, DsItprincipME, u"MaitriseOeuvre"_s);
    ItprincipCT = declareList(u"ItprincipCT"_s, DsItprincipCT, u"ContrôleTechnique"_s);
    ItprincipER = declareList(u"ItprincipER"_s, DsItprincipER, u"EntrepriseRealisaition"_s);
    ITypeDoc = declare(u"ITypeDoc"_s, DsITypeDoc, types);
    ITypeDocDetail = declare(u"ITypeDocDetail"_s, DsITypeDocDetail, details);
    ItprincipLB = declareList(u"ItprincipLB"_s, DsItprincipLB, u"Laboratoire"_s);
    NChapitres = declare(u"NChapitres"_s, DsNChapitres, chapters(u"Nn1"_s));
    NnatureDoc = declare(u"NnatureDoc"_s, DsNnatureDoc, natures);
    NtprincipNv1 = declareList(u"NtprincipNv1"_s, DsNtprincipNv1, u"NiveauDoc1"_s);
    NtprincipNv2 = declareList(u"NtprincipNv2"_s, DsNtprincipNv2, u"NiveauDoc2"_s);
    NtprincipNv3 = declareList(u"NtprincipNv3"_s, DsNtprincipNv3, u"NiveauDoc3"_s);
    NtprincipNv4 = declareList(u"NtprincipNv4"_s, DsNtprincipNv4, u"NiveauDoc4"_s);
    NTypeDoc = declare(u"NTypeDoc"_s, DsNTypeDoc, types);
    NTypeDocDetail = declare(u"NTypeDocDetail"_s, DsNTypeDocDetail, details);
    GQuery = declare(u"GQuery"_s, DsGQuery, {});
    selectDocuments(*GQuery, {}, {}, DocumentOrder::File);
    SQueryCount = declare(u"SQueryCount"_s, DsSQueryCount, countQuery({}));
    GQueryCount = declare(u"GQueryCount"_s, DsGQueryCount, countQuery({}));
    NtprincipNvX = declareList(u"NtprincipNvX"_s, DsNtprincipNvX, u"NiveauDocx"_s);
    NtprincipNva = declareList(u"NtprincipNva"_s, DsNtprincipNva, u"NiveauDoca"_s);
    Ftprincipe = declareList(u"Ftprincipe"_s, DsFtprincipe, QString());


    const QString code = u"codeTypeDoc"_s, lien = u"LienTypeDoc"_s, detail = u"TypeDocDétail"_s;
    STypeDocDetail->setMasterLink(DsSTypeDoc, code, lien);
    for (Dataset *list : {StprincipEx, StprincipCE, StprincipRE, StprincipLv})
        list->setMasterLink(DsSTypeDocDetail, detail, detail);
    NTypeDocDetail->setMasterLink(DsNTypeDoc, code, lien);
    for (Dataset *list : {NtprincipNv1, NtprincipNv2, NtprincipNv3, NtprincipNv4, NtprincipNva, NtprincipNvX})
        list->setMasterLink(DsNTypeDocDetail, detail, detail);
    ITypeDocDetail->setMasterLink(DsITypeDoc, code, lien);
    for (Dataset *list : {ItprincipMo, ItprincipME, ItprincipCT, ItprincipER, ItprincipLB})
        list->setMasterLink(DsITypeDocDetail, detail, detail);

    connect(Snomchamps, &Dataset::afterScroll, this, &TdmR::SnomchampsAfterScroll);
    dmR = this;
}

TdmR::~TdmR()
{
    if (dmR == this)
        dmR = nullptr;
}

Dataset *TdmR::declare(const QString &name, DataSource *&source, const QString &sql)
{
    auto *dataset = new Dataset(m_connection, name, this);
    dataset->setSql(sql);
    source = new DataSource(this, dataset);
    source->setObjectName(u"Ds"_s + name);
    m_datasets.append(dataset);
    return dataset;
}

Dataset *TdmR::declareList(const QString &name, DataSource *&source, const QString &flag)
{
    Dataset *list = declare(name, source, DocumentSql::documentProjection());
    list->setRowSelection(DocumentSql::selectionOf(listCondition(flag)), Dataset::Rows::Grouped);
    list->setDeclaredFields(DocumentSql::fullProjectionFields());
    m_listFlags.append({list, flag});
    return list;
}

void TdmR::presetListSelections(const QList<const Dataset *> &unread)
{
    // The lists that open now get their selections from one run.
    QList<Dataset *> lists;
    QStringList flags;
    for (const auto &[list, flag] : std::as_const(m_listFlags)) {
        if (!unread.contains(list)) {
            lists.append(list);
            flags.append(flag);
        }
    }
    const std::vector<std::shared_ptr<const Snapshot>> selections = listSelections(m_connection, flags);
    for (int i = 0; i < lists.size(); ++i)
        lists[i]->presetSelection(selections[std::size_t(i)]);
}

void TdmR::openConnection(const QString &fileName)
{
    if (!m_connection.isOpen())
        m_connection.open(fileName);
}

void TdmR::create(const QString &fileName)
{
    openConnection(fileName);
    // The rows of the documents, which every document and result list
    // shows, are made on a thread of their own (from the columns when they
    // serve) while the other datasets open.
    m_connection.readAhead(DocumentSql::documentProjection(),
                           [columns = &m_connection.columns(), pool = m_connection.pool()] {
                               return DocumentsFromColumns::projection(*columns, pool);
                           });
    // Every query and builder names these, whether the copy was read from
    // the file or from the start-up cache: a copy without one of them, or
    // with one of another kind, is refused in words the user can act on.
    requireSchema(m_connection, fileName);
    // The party family and the nature lists are read by nothing: their
    // queries are only compiled, so that a table or column they name is
    // still required, and they run if something opens them later.
    const QList<const Dataset *> unread = {SnatureDoc, IChapitres, InatureDoc, ItprincipMo, ItprincipME,
                                           ItprincipCT, ItprincipER, ITypeDoc, ITypeDocDetail, ItprincipLB, NnatureDoc};
    presetListSelections(unread);
    // The phase catalogue's first type lists, from the codes in use rather
    // than by joins with every document; grouped without an order, groups
    // come in the order of their key.
    const QString phase = firstPhase();
    const UsedTypeLists used(m_connection, {phase});
    const QString types = DocumentSql::typeListColumns(), details = DocumentSql::detailedTypeListColumns();
    m_connection.keepRows(DocumentSql::typeList(phase), used.types(phase, types, types, types));
    m_connection.keepRows(DocumentSql::detailedTypeList(phase), used.detailedTypes(phase, details, details, details));
    // The result lists' first selection (every document in the file's order)
    // and their count are those of the document join, whose rows are the
    // documents' rows: taken from them rather than from two more joins.
    const std::shared_ptr<const Snapshot> documents = m_connection.run(DocumentSql::documentProjection(), {});
    m_connection.keepRows(documentSelection({}, DocumentOrder::File), DocumentJoinRows::inFileOrder(*documents));
    m_connection.keepRows(DocumentSql::countQuery({}), DocumentJoinRows::count(*documents));
    for (Dataset *dataset : std::as_const(m_datasets)) {
        if (unread.contains(dataset))
            dataset->checkSql();
        else
            dataset->open();
    }
}

Dataset *TdmR::dataset(const QString &name) const
{
    return findChild<Dataset *>(name, Qt::FindDirectChildrenOnly);
}

DataSource *TdmR::dataSource(const QString &name) const
{
    return findChild<DataSource *>(name, Qt::FindDirectChildrenOnly);
}

void TdmR::SnomchampsAfterScroll()
{
    if (m_selectionChoix)
        m_selectionChoix();
}

} // namespace kelvane
