// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/IndexUpdate.h"

#include "fulltext/DocumentFile.h"
#include "fulltext/PdfTextProcess.h"
#include "fulltext/TextIndex.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace kelvane::fulltext {

namespace {

struct PendingFile {
    QString path;      // relative to the reference folder
    qint64 size = 0;
    qint64 modified = 0;
};

// The linked files that exist as regular files inside doc (a link that
// reaches out through a symbolic link is left out), with their size and date.
QHash<QString, PendingFile> linkedFiles(const QString &referenceFolder, const QStringList &links)
{
    QHash<QString, PendingFile> files;
    for (const LinkedFile &file : existingDocumentFiles(referenceFolder, links))
        files.insert(file.path, {file.path, file.size, file.modified});
    return files;
}

bool hasText(const QStringList &pages)
{
    for (const QString &page : pages)
        if (!page.trimmed().isEmpty())
            return true;
    return false;
}

// Writes the files the extractors read, in batches that readers see as
// they are committed.
class Writer {
public:
    Writer(TextIndex &index, IndexSummary &summary) : m_index(index), m_summary(summary) {}

    bool put(const PendingFile &file, const PdfText &text)
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_failed.isEmpty())
            return false;
        if (!m_inBatch) {
            if (!m_index.beginBatch())
                return fail();
            m_inBatch = true;
            m_sinceCommit.start();
        }
        const FileStatus status = text.ok() ? FileStatus::Indexed : FileStatus::Damaged;
        if (!m_index.putFile(file.path, file.size, file.modified, status, text.pages))
            return fail();
        ++m_summary.read;
        if (!text.ok()) {
            ++m_summary.damaged;
            m_summary.damagedFiles.append(file.path + u" : "_s + text.error);
        } else if (!hasText(text.pages)) {
            ++m_summary.withoutText;
        }
        if (m_sinceCommit.elapsed() > 500)
            return commit();
        return true;
    }

    bool finish()
    {
        const QMutexLocker lock(&m_mutex);
        return m_failed.isEmpty() && (!m_inBatch || commit());
    }

    QString failure() const { return m_failed; }

private:
    bool commit()
    {
        m_inBatch = false;
        return m_index.commitBatch() || fail();
    }

    bool fail()
    {
        m_failed = m_index.lastError();
        return false;
    }

    TextIndex &m_index;
    IndexSummary &m_summary;
    QMutex m_mutex;
    bool m_inBatch = false;
    QElapsedTimer m_sinceCommit;
    QString m_failed;
};

QString indexFailure(const QString &detail)
{
    return u"L'index des documents n'a pas pu être mis à jour (%1)."_s.arg(detail);
}

} // namespace

IndexSummary updateIndex(const QString &referenceFolder, const QStringList &links, const QString &indexPath,
                         const IndexOptions &options, const std::atomic_bool *stop,
                         const std::function<void(int, int)> &progress)
{
    IndexSummary summary;
    TextIndex index;
    if (!index.openForWriting(indexPath, &summary.error))
        return summary;

    const QHash<QString, PendingFile> wanted = linkedFiles(referenceFolder, links);
    const QHash<QString, IndexedFile> known = index.files();
    summary.files = int(wanted.size());

    if (!index.beginBatch()) {
        summary.error = indexFailure(index.lastError());
        return summary;
    }
    std::vector<PendingFile> toRead;
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        const auto found = wanted.constFind(it.key());
        if (found == wanted.cend()) {
            if (!index.removeFile(it->id)) {
                summary.error = indexFailure(index.lastError());
                return summary;
            }
            ++summary.removed;
        } else if (found->size == it->size && found->modified == it->modified
                   && it->status == FileStatus::Damaged) {
            ++summary.damaged; // read before and unreadable; not tried again until it changes
        }
    }
    if (!index.commitBatch()) {
        summary.error = indexFailure(index.lastError());
        return summary;
    }
    for (const PendingFile &file : wanted) {
        const auto found = known.constFind(file.path);
        if (found == known.cend() || found->size != file.size || found->modified != file.modified)
            toRead.push_back(file);
    }
    // The same order every time: progress and damaged-file lists read alike.
    std::sort(toRead.begin(), toRead.end(), [](const PendingFile &a, const PendingFile &b) { return a.path < b.path; });

    const int total = summary.files;
    const int unchanged = total - int(toRead.size());
    std::atomic_int next{0};
    std::atomic_int done{unchanged};
    if (progress)
        progress(done, total);

    Writer writer(index, summary);
    const QDir folder(referenceFolder);
    auto work = [&] {
        PdfTextProcess extractor(options.limits);
        for (;;) {
            if (stop && stop->load())
                return;
            const int i = next++;
            if (i >= int(toRead.size()))
                return;
            const PendingFile &file = toRead[std::size_t(i)];
            QFile input(folder.filePath(file.path));
            PdfText text;
            if (file.size > options.limits.maxFileBytes)
                text.error = u"fichier PDF trop gros (%1 Mo)"_s.arg(file.size / (1024 * 1024));
            else if (!input.open(QIODevice::ReadOnly))
                text.error = u"fichier illisible (%1)"_s.arg(input.errorString());
            else
                text = extractor.extract(input.read(options.limits.maxFileBytes + 1), stop);
            if (text.stopped)
                return; // not read to the end: left for the next update
            if (!writer.put(file, text))
                return;
            const int now = ++done;
            if (progress)
                progress(now, total);
        }
    };
    const int threads = std::clamp(options.processes, 1, std::max(1, int(toRead.size())));
    std::vector<std::thread> workers;
    for (int i = 1; i < threads; ++i)
        workers.emplace_back(work);
    work();
    for (std::thread &worker : workers)
        worker.join();

    if (!writer.finish())
        summary.error = indexFailure(writer.failure());
    else if (summary.read > 0 || summary.removed > 0)
        index.checkpoint();
    summary.stopped = stop && stop->load() && next < int(toRead.size());
    return summary;
}

} // namespace kelvane::fulltext
