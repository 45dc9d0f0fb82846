// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/IndexUpdate.h"

#include "fulltext/DocumentFile.h"
#include "fulltext/IndexErrors.h"
#include "fulltext/IndexLock.h"
#include "fulltext/PdfTextProcess.h"
#include "fulltext/TextIndex.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace kelvane::fulltext {

namespace {

// One linked file to consider. Its size and date are compared with what the index recorded to
// decide whether it must be read again.
struct PendingFile {
    QString path;      // relative to the reference folder
    qint64 size = 0;
    qint64 modified = 0;
};

// The linked files that exist as regular files inside doc (a link that
// reaches out through a symbolic link is left out), with their size and date.
QHash<QString, PendingFile> linkedFiles(const QString &referenceFolder, const QStringList &links)
{
    // The hash is keyed by the relative path, so a file named by several links ends up as one
    // entry.
    QHash<QString, PendingFile> files;
    for (const LinkedFile &file : existingDocumentFiles(referenceFolder, links))
        files.insert(file.path, {file.path, file.size, file.modified});
    return files;
}

// The page number is grouped the French way, so 2000 shows as "2 000", as in the cutFiles
// examples.
QString cutText(const QString &path, int page)
{
    return u"%1 : indexé jusqu'à la page %2"_s.arg(path, QLocale(QLocale::French).toString(page));
}

// Takes the place of an SQLite error text in describeAsItIs when another session holds the lock.
const QString kBusyText = u"index en cours de mise à jour par une autre session"_s;

QString indexFailure(const QString &detail)
{
    return u"L'index des documents n'a pas pu être mis à jour (%1)."_s.arg(detail);
}

// Writes the pages the extractors read, in batches that readers see as
// they are committed. A file being read is invisible to a search until
// its outcome is written (FileStatus::Reading).
class Writer {
public:
    // Keeps references only: the index and the summary must outlive the writer. All worker threads
    // share one writer, and its mutex is what serialises their access to the index.
    Writer(TextIndex &index, IndexSummary &summary) : m_index(index), m_summary(summary) {}

    // Returns the new file's id, or -1 once any earlier step has failed. The worker treats -1 as
    // the signal to stop.
    qint64 begin(const PendingFile &file)
    {
        const QMutexLocker lock(&m_mutex);
        if (!ready())
            return -1;
        const qint64 id = m_index.beginFile(file.path, file.size, file.modified);
        if (id < 0)
            fail();
        return id;
    }

    bool page(qint64 id, int index, const QString &text)
    {
        const QMutexLocker lock(&m_mutex);
        // Short-circuit chain: nothing is written after a failure. A failed putPage records its
        // code through fail(), which returns false. A page that was written may also close the
        // batch if the batch is old.
        return ready() && (m_index.putPage(id, index, text) || fail()) && commitInTime();
    }

    // The outcome of a file begun (id >= 0) or not (id < 0: never got as far).
    bool end(qint64 id, const PendingFile &file, const PdfText &text)
    {
        const QMutexLocker lock(&m_mutex);
        if (!ready())
            return false;
        // A stopped file's partial pages are removed. With id < 0 nothing was begun, so this
        // returns true.
        if (text.stopped) // given up, not read: nothing said, read again next time
            return id < 0 || m_index.removeFile(id) || fail();
        // For example, the file could not be opened, or a read error occurred. The file is left
        // out of the index, so it is not skipped as unchanged next time.
        if (!text.ok() && !text.damaged) {
            // Not the file's fault: nothing recorded, so that the next update reads it again.
            ++m_summary.notRead;
            m_summary.notReadFiles.append(file.path + u" : "_s + text.error);
            return id < 0 || m_index.removeFile(id) || fail();
        }
        // Here the file gets its first record now: a damaged outcome for a file never begun, such
        // as one over maxFileBytes. Recording it keeps that file from being read again until its
        // size or date changes.
        if (id < 0 && (id = m_index.beginFile(file.path, file.size, file.modified)) < 0)
            return fail();
        const FileStatus status = text.ok() ? FileStatus::Indexed : FileStatus::Damaged;
        if (!m_index.endFile(id, status, text.cutAfter))
            return fail();
        ++m_summary.read;
        if (text.damaged) {
            ++m_summary.damaged;
            m_summary.damagedFiles.append(file.path + u" : "_s + text.error);
        } else if (!m_withText.remove(id)) {
            ++m_summary.withoutText;
        }
        return commitInTime();
    }

    void noteText(qint64 id)
    {
        const QMutexLocker lock(&m_mutex);
        m_withText.insert(id);
    }

    // Commits the batch still open after the last file. Returns false if any step failed, so an
    // open batch is not committed then.
    bool finish()
    {
        const QMutexLocker lock(&m_mutex);
        return m_failure == SQLITE_OK && (!m_inBatch || commit());
    }

    int failure() const { return m_failure; }

private:
    bool ready()
    {
        // Once a failure is stored, every later call refuses, so each worker stops at its next
        // begin, page or end.
        if (m_failure != SQLITE_OK)
            return false;
        if (m_inBatch)
            return true;
        // Batches are opened lazily by the first write after a commit.
        if (!m_index.beginBatch())
            return fail();
        m_inBatch = true;
        m_sinceCommit.start();
        return true;
    }

    // Commits once the batch has been open over 500 ms, so searches see new pages about twice a
    // second. For example, pages written at 0, 300 and 600 ms give a commit after the third; the
    // next write opens a new batch.
    bool commitInTime() { return m_sinceCommit.elapsed() <= 500 || commit(); }

    bool commit()
    {
        // Cleared before committing, so a failed commit leaves no batch marked open.
        m_inBatch = false;
        return m_index.commitBatch() || fail();
    }

    bool fail()
    {
        // Keeps the index's error code. SQLITE_OK is replaced by SQLITE_ERROR so that a failure
        // never reads as success. Returning false lets callers end an && chain with it.
        m_failure = m_index.lastErrorCode();
        if (m_failure == SQLITE_OK)
            m_failure = SQLITE_ERROR;
        return false;
    }

    TextIndex &m_index;
    IndexSummary &m_summary;
    QMutex m_mutex;
    bool m_inBatch = false;
    QElapsedTimer m_sinceCommit;
    QSet<qint64> m_withText;
    int m_failure = SQLITE_OK;
};

// One pass over the files with the index open for writing. The SQLite code
// of the index's failure, SQLITE_OK when it held.
int runUpdate(TextIndex &index, const QString &referenceFolder, const QHash<QString, PendingFile> &wanted,
              const IndexOptions &options, const std::atomic_bool *stop,
              const std::function<void(int, int)> &progress, IndexSummary &summary)
{
    QHash<QString, IndexedFile> known;
    // The first pass runs in one batch: it drops the files no link names any more and chooses the
    // known files to read again.
    if (!index.files(&known) || !index.beginBatch())
        return index.lastErrorCode();
    std::vector<PendingFile> toRead;
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        const auto found = wanted.constFind(it.key());
        if (found == wanted.cend()) {
            if (!index.removeFile(it->id))
                return index.lastErrorCode();
            ++summary.removed;
            continue;
        }
        const bool unchanged = found->size == it->size && found->modified == it->modified;
        // A file left in Reading was interrupted in an earlier update, so it is read again even
        // though unchanged.
        if (!unchanged || it->status == FileStatus::Reading
            || (it->status == FileStatus::Damaged && options.retryDamaged))
            toRead.push_back(*found);
        else if (it->status == FileStatus::Damaged)
            ++summary.damaged; // read before and unreadable; not tried again until it changes
        else if (it->cutAfter > 0)
            summary.cutFiles.append(cutText(it.key(), it->cutAfter));
    }
    if (!index.commitBatch())
        return index.lastErrorCode();
    // Files the index has never seen are always read.
    for (const PendingFile &file : wanted)
        if (!known.contains(file.path))
            toRead.push_back(file);
    // The same order every time: progress and damaged-file lists read alike.
    std::sort(toRead.begin(), toRead.end(), [](const PendingFile &a, const PendingFile &b) { return a.path < b.path; });

    const int total = summary.files;
    std::atomic_int next{0};
    // Progress counts all files, so it starts at the ones that need no reading. With 10 files and
    // 3 to read, the first call is progress(7, 10).
    std::atomic_int done{total - int(toRead.size())};
    if (progress)
        progress(done, total);

    Writer writer(index, summary);
    // Workers append cut files outside the writer, so these appends need their own lock.
    QMutex cutMutex;
    const QDir folder(referenceFolder);
    // Each thread runs its own extractor. The shared atomic next hands out each file of toRead to
    // exactly one thread.
    auto work = [&] {
        PdfTextProcess extractor(options.limits,
                                 options.extractor.isEmpty() ? pdfTextExecutablePath() : options.extractor);
        for (;;) {
            // Stop is checked only between files. A file already started is given up through the
            // extractor's stopped result instead.
            if (stop && stop->load())
                return;
            const int i = next++;
            if (i >= int(toRead.size()))
                return;
            const PendingFile &file = toRead[std::size_t(i)];
            QFile input(folder.filePath(file.path));
            PdfText text;
            qint64 id = -1;
            // An over-sized file is not opened at all, and is marked damaged so it is recorded and
            // not retried until it changes.
            if (file.size > options.limits.maxFileBytes) {
                text.error = u"fichier PDF trop gros (%1 Mo)"_s.arg(file.size / (1024 * 1024));
                text.damaged = true;
            } else if (!input.open(QIODevice::ReadOnly)) {
                text.error = u"fichier non ouvert (%1)"_s.arg(input.error() == QFileDevice::PermissionsError
                                                                   ? u"accès refusé"_s
                                                                   : u"fichier absent ou inaccessible"_s);
            } else {
                const QByteArray pdf = input.read(options.limits.maxFileBytes + 1);
                if (input.error() != QFileDevice::NoError) {
                    text.error = u"fichier non lu jusqu'au bout"_s;
                } else if ((id = writer.begin(file)) >= 0) {
                    // Page by page into the index: a file's text is never held whole.
                    text = extractor.extract(pdf, stop, [&](int page, const QString &body) {
                        if (!body.trimmed().isEmpty())
                            writer.noteText(id);
                        return writer.page(id, page, body);
                    });
                } else {
                    // Only reached when begin returned -1, that is, when the writer had already
                    // failed.
                    return;
                }
            }
            // The stopped outcome is passed on to remove the partial file, and the thread ends
            // without counting progress for it.
            if (text.stopped) {
                writer.end(id, file, text);
                return;
            }
            if (!writer.end(id, file, text))
                return;
            if (text.ok() && text.cutAfter > 0) {
                const QMutexLocker lock(&cutMutex);
                summary.cutFiles.append(cutText(file.path, text.cutAfter));
            }
            // The counter is atomic, so progress may be called from any worker thread.
            const int now = ++done;
            if (progress)
                progress(now, total);
        }
    };
    // One thread per file at most and at least one. For example, processes 4 with 2 files gives 2
    // threads; 0 files gives 1 thread, which returns at once. The std::max keeps clamp's lower
    // bound no greater than its upper bound.
    const int threads = std::clamp(options.processes, 1, std::max(1, int(toRead.size())));
    std::vector<std::thread> workers;
    for (int i = 1; i < threads; ++i)
        workers.emplace_back(work);
    // The calling thread works as one of the threads.
    work();
    for (std::thread &worker : workers)
        worker.join();

    if (!writer.finish())
        return writer.failure();
    if (summary.read > 0 || summary.removed > 0)
        index.checkpoint();
    // Stopped only when files were left untaken. A stop raised after the last file was handed out
    // does not count.
    summary.stopped = stop && stop->load() && next < int(toRead.size());
    // Workers append in completion order, after the unchanged files found earlier; sorting gives a
    // stable list.
    summary.cutFiles.sort();
    return SQLITE_OK;
}

// The index searched as it is, without writing: how far it is behind the files.
void describeAsItIs(const QString &indexPath, const QHash<QString, PendingFile> &wanted, IndexSummary &summary)
{
    TextIndex index;
    QHash<QString, IndexedFile> known;
    // Used when this session cannot write. It reports how far the index on disk lags behind the
    // files.
    if (!index.openForReading(indexPath) || !index.files(&known)) {
        summary.error = u"L'index des documents n'a pas pu être créé (%1)."_s.arg(
            summary.busy       ? kBusyText
            : summary.readOnly ? sqliteErrorText(SQLITE_READONLY)
                               : index.lastError());
        return;
    }
    int behind = 0;
    for (const PendingFile &file : wanted) {
        const auto found = known.constFind(file.path);
        // The same test as runUpdate's, without retryDamaged: it counts the files a write would
        // read.
        if (found == known.cend() || found->size != file.size || found->modified != file.modified
            || found->status == FileStatus::Reading)
            ++behind;
        else if (found->status == FileStatus::Damaged)
            ++summary.damaged;
        else if (found->cutAfter > 0)
            summary.cutFiles.append(cutText(file.path, found->cutAfter));
    }
    summary.cutFiles.sort();
    // An index that is busy or read-only but fully up to date is not an error.
    if (behind > 0)
        summary.error = indexFailure(u"%1 : %2 fichier(s) PDF nouveaux ou modifiés non indexés"_s.arg(
            summary.busy ? kBusyText : sqliteErrorText(SQLITE_READONLY)).arg(behind));
}

} // namespace

QString summaryText(const IndexSummary &summary)
{
    QStringList parts;
    if (!summary.error.isEmpty())
        parts.append(summary.error);
    // When there is an error it already names the busy session, so the busy note would repeat it.
    if (summary.busy && summary.error.isEmpty())
        parts.append(u"Index en cours de mise à jour par une autre session : recherche dans l'index tel qu'il est."_s);
    if (summary.damaged > 0)
        parts.append(u"%1 fichier(s) PDF illisible(s) ignoré(s)."_s.arg(summary.damaged));
    if (summary.notRead > 0)
        parts.append(u"%1 fichier(s) PDF non lu(s) cette fois (nouvel essai à la prochaine mise à jour)."_s.arg(
            summary.notRead));
    if (!summary.cutFiles.isEmpty())
        parts.append(u"%1 fichier(s) PDF indexé(s) en partie."_s.arg(summary.cutFiles.size()));
    return parts.join(u' ');
}

IndexSummary updateIndex(const QString &referenceFolder, const QStringList &links, const QString &indexPath,
                         const IndexOptions &options, const std::atomic_bool *stop,
                         const std::function<void(int, int)> &progress)
{
    IndexSummary summary;
    const QHash<QString, PendingFile> wanted = linkedFiles(referenceFolder, links);
    summary.files = int(wanted.size());

    // The cache folder may not exist yet; the lock file beside the index needs it.
    QDir().mkpath(QFileInfo(indexPath).absolutePath());
    IndexLock lock;
    QString lockError;
    switch (lock.acquire(indexPath, options.lockWaitMs, stop, &lockError)) {
    case IndexLock::State::Held:
        break;
    case IndexLock::State::Busy:
        summary.busy = true;
        describeAsItIs(indexPath, wanted, summary);
        return summary;
    case IndexLock::State::Unavailable:
        summary.readOnly = true;
        describeAsItIs(indexPath, wanted, summary);
        return summary;
    // Stopped while waiting for the lock: nothing was read and nothing is described.
    case IndexLock::State::Stopped:
        summary.stopped = true;
        return summary;
    }

    TextIndex index;
    const WriteOpening opening = index.openForWriting(indexPath);
    // The lock can be held while the index itself still cannot be written.
    if (opening.readOnly) {
        summary.readOnly = true;
        describeAsItIs(indexPath, wanted, summary);
        return summary;
    }
    if (!opening.ok) {
        summary.error = indexFailure(opening.error);
        return summary;
    }
    summary.rebuilt = opening.rebuilt;
    int failure = runUpdate(index, referenceFolder, wanted, options, stop, progress, summary);
    // Only one rebuild in total: if opening already rebuilt the index, damage found now is
    // reported as it is.
    if (isDamage(failure) && !summary.rebuilt) {
        // Damage met while writing: the index is started again, once; a
        // second failure is reported as it is.
        QString error;
        // Counts from the failed pass are discarded; only the file count is kept for the second
        // pass.
        summary = IndexSummary{};
        summary.files = int(wanted.size());
        summary.rebuilt = true;
        // A failed rebuild is reported as SQLITE_CANTOPEN.
        failure = index.rebuild(&error) ? runUpdate(index, referenceFolder, wanted, options, stop, progress, summary)
                                        : SQLITE_CANTOPEN;
    }
    if (failure != SQLITE_OK) {
        summary.error = indexFailure(sqliteErrorText(failure));
        return summary;
    }
    index.close();
    // An update ended by stop leaves the index unmarked.
    if (!summary.stopped)
        TextIndex::markClean(indexPath);
    return summary;
}

} // namespace kelvane::fulltext
