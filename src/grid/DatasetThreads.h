// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Dataset.h"
#include "data/DatasetRows.h"
#include "data/DataSource.h"

#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>

namespace kelvane {

// A worker thread bound to one dataset. Created suspended, started once; it
// frees itself when it ends (nobody owns it, and no pointer to it may be
// used after its finished() notice). Error messages go, on the user-interface
// thread, to a list the caller owns (may be null).
//
// The dataset belongs to the user-interface thread: the worker only reads a
// snapshot of its rows, and every step that touches the dataset or a data
// source runs on the user-interface thread while the worker waits.
// Running workers are asked to stop and are waited for when the application
// is about to quit, so no worker outlives it.
class TDataSetThread : public QThread {
    Q_OBJECT
public:
    TDataSetThread(kelvane::Dataset *pDataSet, QStringList *pMessages);
    // Detaches the data source from its dataset until the work is done: the
    // controls bound to it show nothing meanwhile.
    TDataSetThread(kelvane::DataSource *pDataSource, QStringList *pMessages);
    ~TDataSetThread() override;

    // Honoured between records.
    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop; }
    // User-interface thread: waits for the worker to end, running the steps
    // it asks for meanwhile (a plain wait would deadlock on them).
    void join();
    // The failure that ended the work, empty after a success. Read it in
    // the finished() notice.
    const QString &failure() const { return m_failure; }

    // Asks every running worker to stop and waits for them.
    static void stopAll();
    static int runningCount();

protected:
    void run() final;
    // Opens the dataset.
    virtual void Execute();

    // Runs step on the user-interface thread and waits for it; an exception
    // it throws is thrown again here.
    void Synchronize(const std::function<void()> &step);
    void AddMessage();
    void RestoreDataSource();
    // Keeps message as the failure and hands it to AddMessage.
    void fail(const QString &message);

    QPointer<kelvane::Dataset> FDataSet;
    QPointer<kelvane::DataSource> FDataSource;
    QStringList *FMessages = nullptr;
    QString FMessage;
    std::atomic_bool m_stop{false};

private:
    void init();
    void CheckSynchronize();

    QMutex m_syncMutex;
    QWaitCondition m_syncDone;
    std::function<void()> m_pending;
    bool m_pendingDone = true;
    QString m_failure;
};

// Writes every record of a dataset to a semicolon-separated file (see
// CsvFormat.h), in the dataset's order at the moment the worker is created.
// It reads its own snapshot of the rows, so the grid can keep browsing and
// sorting, and another export of the same dataset can run at the same time.
class TDataSetExportThread : public TDataSetThread {
    Q_OBJECT
    Q_PROPERTY(QString NomFichier READ NomFichier WRITE setNomFichier)
public:
    TDataSetExportThread(kelvane::Dataset *pDataSet, const QString &pNomFichier, QStringList *pMessages);
    TDataSetExportThread(kelvane::DataSource *pDataSource, const QString &pNomFichier, QStringList *pMessages);

    const QString &NomFichier() const { return FNomFichier; }
    void setNomFichier(const QString &nomFichier) { FNomFichier = nomFichier; }

protected:
    void Execute() override;

private:
    void takeRows();

    QString FNomFichier;
    kelvane::DatasetRows m_rows;
    bool m_haveRows = false;
};

} // namespace kelvane
