// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/DataSource.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>

namespace kelvane {

// The data module: the connection and every stored query with its data
// source. One instance, dmR, lives for the whole run.
class TdmR : public QObject {
    Q_OBJECT
public:
    explicit TdmR(QObject *parent = nullptr);
    ~TdmR() override;

    // Opens the connection to the file (a bare name is looked up in the
    // working directory only), then every dataset in declaration order.
    // Throws DatabaseError with the text to show.
    void create(const QString &fileName = QStringLiteral("Referentiel.mdb"));
    // Opens the connection alone: takes the file's lock and starts reading
    // it, or finds its start-up cache, while the caller goes on; create()
    // does it if it was not done. Throws DatabaseError when the file cannot
    // be opened.
    void openConnection(const QString &fileName = QStringLiteral("Referentiel.mdb"));
    // The three catalogue trees built on this start, for the start-up cache
    // (see Connection::saveStartupCache).
    void saveStartupCache(const std::array<QList<QByteArray>, 3> &trees) { m_connection.saveStartupCache(trees); }
    // Returns once the start-up cache written after the first build is on disk.
    void waitForStartupCache() { m_connection.waitForStartupCache(); }

    const Connection &ConnexionBD() const { return m_connection; }
    Dataset *dataset(const QString &name) const;
    DataSource *dataSource(const QString &name) const;
    const QList<Dataset *> &datasets() const { return m_datasets; }

    // After-scroll of Snomchamps: lets the main window show the input of
    // the current searchable field.
    void setSelectionChoix(std::function<void()> selectionChoix) { m_selectionChoix = std::move(selectionChoix); }
    void SnomchampsAfterScroll();

    // Datasets, in declaration order, each with its data source.
    Dataset *TNatureDoc, *TTypeDoc, *TTypeDocDetail, *Snomchamps, *SQuery, *SChapitres, *SnatureDoc,
        *StprincipEx, *StprincipCE, *StprincipRE, *StprincipLv, *STypeDoc, *STypeDocDetail, *IChapitres,
        *InatureDoc, *ItprincipMo, *ItprincipME, *ItprincipCT, *ItprincipER, *ITypeDoc, *ITypeDocDetail,
        *ItprincipLB, *NChapitres, *NnatureDoc, *NtprincipNv1, *NtprincipNv2, *NtprincipNv3, *NtprincipNv4,
        *NTypeDoc, *NTypeDocDetail, *GQuery, *SQueryCount, *GQueryCount, *NtprincipNvX, *NtprincipNva,
        *Ftprincipe;
    DataSource *DsTNatureDoc, *DsTTypeDoc, *DsTTypeDocDetail, *DsTnomChamps, *DsSQuery, *DsSChapitres,
        *DsSnatureDoc, *DsStprincipEx, *DsStprincipCE, *DsStprincipRE, *DsStprincipLv, *DsSTypeDoc,
        *DsSTypeDocDetail, *DsIChapitres, *DsInatureDoc, *DsItprincipMo, *DsItprincipME, *DsItprincipCT,
        *DsItprincipER, *DsITypeDoc, *DsITypeDocDetail, *DsItprincipLB, *DsNChapitres, *DsNnatureDoc,
        *DsNtprincipNv1, *DsNtprincipNv2, *DsNtprincipNv3, *DsNtprincipNv4, *DsNTypeDoc, *DsNTypeDocDetail,
        *DsGQuery, *DsSQueryCount, *DsGQueryCount, *DsNtprincipNvX, *DsNtprincipNva, *DsFtprincipe;

private:
    Dataset *declare(const QString &name, DataSource *&source, const QString &sql);
    // A document list, picked by a flag column (empty: the data sheets).
    Dataset *declareList(const QString &name, DataSource *&source, const QString &flag);
    void presetListSelections(const QList<const Dataset *> &unread);

    Connection m_connection;
    QList<Dataset *> m_datasets;
    QList<std::pair<Dataset *, QString>> m_listFlags; // each document list and the flag that picks its documents
    std::function<void()> m_selectionChoix;
};

// The one data module of the running program (null before it exists).
extern TdmR *dmR;

} // namespace kelvane
