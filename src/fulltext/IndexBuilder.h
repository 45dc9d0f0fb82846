// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fulltext/IndexUpdate.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QThread;

namespace kelvane::fulltext {

// Brings a reference folder's text index up to date in a thread of its own
// (see updateIndex). progress() and finished() are emitted from that thread:
// receivers on the user-interface thread get them queued. Destroying the
// builder stops the work and waits for it.
class IndexBuilder : public QObject {
    Q_OBJECT
public:
    IndexBuilder(QString referenceFolder, QStringList links, QString indexPath, IndexOptions options = {},
                 QObject *parent = nullptr);
    ~IndexBuilder() override;

    // Starts once; does nothing while running.
    void start();
    bool isRunning() const;
    // Asks the work to stop between files and waits for it to end.
    void stop();

Q_SIGNALS:
    void progress(int done, int total);
    void finished(const kelvane::fulltext::IndexSummary &summary);

private:
    QString m_referenceFolder;
    QStringList m_links;
    QString m_indexPath;
    IndexOptions m_options;
    std::atomic_bool m_stop{false};
    std::unique_ptr<QThread> m_thread;
};

// "Indexation des documents : 123 / 572"
QString progressText(int done, int total);

} // namespace kelvane::fulltext
