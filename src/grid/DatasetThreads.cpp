// SPDX-License-Identifier: GPL-3.0-or-later
#include "grid/DatasetThreads.h"

#include "data/DatabaseError.h"
#include "data/Dataset.h"
#include "data/DataSource.h"
#include "grid/CsvFormat.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <exception>

using namespace Qt::StringLiterals;

namespace kelvane {
namespace {

// Every worker not yet freed; touched on the user-interface thread only.
QList<TDataSetThread *> &workers()
{
    static QList<TDataSetThread *> list;
    return list;
}

void watchApplicationEnd()
{
    static QPointer<QCoreApplication> watched;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || watched == app)
        return;
    watched = app;
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, &TDataSetThread::stopAll);
}

} // namespace

TDataSetThread::TDataSetThread(kelvane::Dataset *pDataSet, QStringList *pMessages)
    : FDataSet(pDataSet), FMessages(pMessages)
{
    init();
}

TDataSetThread::TDataSetThread(kelvane::DataSource *pDataSource, QStringList *pMessages)
    : FDataSet(pDataSource ? pDataSource->dataSet() : nullptr), FDataSource(pDataSource), FMessages(pMessages)
{
    init();
    if (FDataSource)
        FDataSource->setDataSet(nullptr);
}

void TDataSetThread::init()
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    workers().append(this);
    watchApplicationEnd();
}

TDataSetThread::~TDataSetThread()
{
    workers().removeAll(this);
}

void TDataSetThread::run()
{
    Execute();
}

void TDataSetThread::Execute()
{
    try {
        Synchronize([this] {
            if (!FDataSet)
                throw DatabaseError(u"le jeu de données n'existe plus"_s);
            FDataSet->open();
        });
    } catch (const DatabaseError &e) {
        fail(e.text());
    }
    Synchronize([this] { RestoreDataSource(); });
}

void TDataSetThread::fail(const QString &message)
{
    FMessage = message;
    m_failure = message;
    Synchronize([this] { AddMessage(); });
}

void TDataSetThread::AddMessage()
{
    if (FMessages)
        FMessages->append(FMessage);
}

void TDataSetThread::RestoreDataSource()
{
    if (FDataSource)
        FDataSource->setDataSet(FDataSet);
}

void TDataSetThread::Synchronize(const std::function<void()> &step)
{
    std::exception_ptr error;
    {
        QMutexLocker lock(&m_syncMutex);
        m_pending = [&step, &error] {
            try {
                step();
            } catch (...) {
                error = std::current_exception();
            }
        };
        m_pendingDone = false;
    }
    QMetaObject::invokeMethod(this, &TDataSetThread::CheckSynchronize, Qt::QueuedConnection);
    {
        QMutexLocker lock(&m_syncMutex);
        while (!m_pendingDone)
            m_syncDone.wait(&m_syncMutex);
    }
    if (error)
        std::rethrow_exception(error);
}

void TDataSetThread::CheckSynchronize()
{
    std::function<void()> step;
    {
        QMutexLocker lock(&m_syncMutex);
        step = std::exchange(m_pending, {});
    }
    if (!step)
        return;
    step();
    QMutexLocker lock(&m_syncMutex);
    m_pendingDone = true;
    m_syncDone.wakeAll();
}

void TDataSetThread::join()
{
    while (!wait(QDeadlineTimer(5)))
        CheckSynchronize();
}

void TDataSetThread::stopAll()
{
    const QList<TDataSetThread *> running = workers();
    for (TDataSetThread *worker : running) {
        if (worker->isRunning())
            worker->requestStop();
    }
    for (TDataSetThread *worker : running) {
        if (workers().contains(worker) && worker->isRunning())
            worker->join();
    }
}

int TDataSetThread::runningCount()
{
    int count = 0;
    for (const TDataSetThread *worker : std::as_const(workers()))
        count += worker->isRunning() ? 1 : 0;
    return count;
}

TDataSetExportThread::TDataSetExportThread(kelvane::Dataset *pDataSet, const QString &pNomFichier,
                                           QStringList *pMessages)
    : TDataSetThread(pDataSet, pMessages), FNomFichier(pNomFichier)
{
    takeRows();
}

TDataSetExportThread::TDataSetExportThread(kelvane::DataSource *pDataSource, const QString &pNomFichier,
                                           QStringList *pMessages)
    : TDataSetThread(pDataSource, pMessages), FNomFichier(pNomFichier)
{
    takeRows();
}

void TDataSetExportThread::takeRows()
{
    // The worker's own cursor: the rows as they stand now, whatever the
    // window does with the dataset afterwards.
    if (FDataSet && FDataSet->isOpen()) {
        m_rows = FDataSet->rows();
        m_haveRows = true;
    }
}

void TDataSetExportThread::Execute()
{
    try {
        if (!m_haveRows) {
            Synchronize([this] {
                if (!FDataSet)
                    throw DatabaseError(u"le jeu de données n'existe plus"_s);
                FDataSet->open();
                m_rows = FDataSet->rows();
            });
            m_haveRows = true;
        }
        QString error;
        if (!kelvane::csv::writeFile(m_rows, FNomFichier, &m_stop, &error))
            fail(error);
    } catch (const DatabaseError &e) {
        fail(e.text());
    }
    Synchronize([this] { RestoreDataSource(); });
}

} // namespace kelvane
