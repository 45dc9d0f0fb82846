// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/IndexBuilder.h"

#include <QThread>

using namespace Qt::StringLiterals;

namespace kelvane::fulltext {

IndexBuilder::IndexBuilder(QString referenceFolder, QStringList links, QString indexPath, IndexOptions options,
                           QObject *parent)
    : QObject(parent), m_referenceFolder(std::move(referenceFolder)), m_links(std::move(links)),
      m_indexPath(std::move(indexPath)), m_options(options)
{
    qRegisterMetaType<IndexSummary>();
}

IndexBuilder::~IndexBuilder()
{
    stop();
}

void IndexBuilder::start()
{
    if (m_thread)
        return;
    m_thread.reset(QThread::create([this] {
        const IndexSummary summary = updateIndex(m_referenceFolder, m_links, m_indexPath, m_options, &m_stop,
                                                 [this](int done, int total) { Q_EMIT progress(done, total); });
        Q_EMIT finished(summary);
    }));
    m_thread->start(QThread::LowPriority);
}

bool IndexBuilder::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void IndexBuilder::stop()
{
    m_stop = true;
    if (m_thread)
        m_thread->wait();
}

QString progressText(int done, int total)
{
    return u"Indexation des documents : %1 / %2"_s.arg(done).arg(total);
}

} // namespace kelvane::fulltext
