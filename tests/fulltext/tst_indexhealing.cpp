// SPDX-License-Identifier: GPL-3.0-or-later
// The text index mends itself and keeps to its bounds: a damaged file is
// built again, a reading that failed for a reason not the PDF's own is not
// recorded as damage, one session writes at a time, text past the caps is
// left out and said so, and no English from SQLite reaches a message.
#include "fulltext/IndexErrors.h"
#include "fulltext/IndexLock.h"
#include "fulltext/IndexUpdate.h"
#include "fulltext/QuickSearch.h"
#include "fulltext/TextIndex.h"
#include "fulltext/WordTokenizer.h"
#include "TestPdf.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kelvane::fulltext;

namespace {

// Replaces the file's contents. It returns true only if the file opened and every byte was
// written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Runs SQL on the index file and returns the result code of the open or of the exec. The word
// tokenizer is registered first because the index's tables are built with custom tokenizers.
int execSql(const QString &path, const QByteArray &sql)
{
    sqlite3 *raw = nullptr;
    int rc = sqlite3_open(path.toUtf8().constData(), &raw);
    // The handle is held in SqliteDb from here to the end of the function, whatever rc is.
    const kelvane::SqliteDb db(raw);
    if (rc == SQLITE_OK && registerWordTokenizer(raw))
        rc = sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr);
    return rc;
}

} // namespace

// init() gives every test function fresh, empty directories and the links a, b, c. Each function
// then builds its own index through update().
class TestIndexHealing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void damagedIndexIsRebuilt_data();
    void damagedIndexIsRebuilt();
    void failedReadingIsNotDamage_data();
    void failedReadingIsNotDamage();
    void textPastTheCapsIsCut_data();
    void textPastTheCapsIsCut();
    void damagedPageReadsAsNoText();
    void secondSessionWaitsThenSearchesAsItIs();
    void lockFileIsNeverFollowed();
    void sqliteCodesInFrench_data();
    void sqliteCodesInFrench();

private:
    // Returns the matched codes sorted, so checks do not depend on ranking.
    QStringList codesFound(const QString &query);
    QString doc(const QString &name) const { return m_folder->filePath(u"doc/"_s + name); }
    // Runs updateIndex on the member folder, links and index. Defaults are used unless options are
    // given.
    IndexSummary update(const IndexOptions &options = {})
    {
        return updateIndex(m_folder->path(), m_links, m_index, options);
    }
    IndexOptions standIn(int timeoutMs = 10000) const;
    QByteArray standInFile(const QString &what) const
    {
        return (what + u' ' + m_folder->filePath(u"pid"_s) + u'\n').toUtf8() + QByteArray(64, 'x');
    }

    // Held through unique_ptr so init() can replace them before each function. The previous
    // directories go with the old objects.
    std::unique_ptr<QTemporaryDir> m_cache;
    std::unique_ptr<QTemporaryDir> m_folder;
    QStringList m_links;
    QString m_index;
};

void TestIndexHealing::init()
{
    m_cache = std::make_unique<QTemporaryDir>();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_cache->isValid() && m_folder->isValid());
    qputenv("XDG_CACHE_HOME", m_cache->path().toUtf8());
    QVERIFY(QDir(m_folder->path()).mkdir(u"doc"_s));
    m_index = TextIndex::pathFor(m_folder->path());
    // The links resolve to doc/a.pdf, doc/b.pdf and doc/c.pdf, the names the summaries report.
    m_links = {u"a"_s, u"b"_s, u"c"_s};
}

IndexOptions TestIndexHealing::standIn(int timeoutMs) const
{
    IndexOptions options;
    // The extractor is taken from the KELVANE_STALLING_PDFTEXT macro instead of the default one.
    options.extractor = QStringLiteral(KELVANE_STALLING_PDFTEXT);
    // Rows that need the kill to come quickly pass a shorter timeout, such as 1000 ms.
    options.limits.timeoutMs = timeoutMs;
    return options;
}

QStringList TestIndexHealing::codesFound(const QString &query)
{
    QList<Document> documents;
    for (const QString &link : std::as_const(m_links))
        documents.append({link, {}, {}, {}, {}, {}, link});
    QuickSearch search(documents, m_index);
    QStringList codes;
    for (const QuickHit &hit : search.find(query, 0))
        codes.append(search.documents().at(hit.document).code);
    codes.sort();
    return codes;
}

void TestIndexHealing::damagedIndexIsRebuilt_data()
{
    QTest::addColumn<QByteArray>("sql"); // run on the index; empty: bytes flipped in the file instead
    QTest::newRow("bytes flipped in the file") << QByteArray();
    // The blocks keep their length but hold only zero bytes.
    QTest::newRow("words' blocks overwritten") << QByteArray("UPDATE pages_data SET block = zeroblob(length(block)) "
                                                             "WHERE id > 10;");
    // Only the record at id 10 is zeroed. The row above leaves it untouched and zeroes the ids
    // above it.
    QTest::newRow("words' structure record zeroed") << QByteArray("UPDATE pages_data SET block = "
                                                                   "zeroblob(length(block)) WHERE id = 10;");
    QTest::newRow("stems' blocks overwritten") << QByteArray("UPDATE stems_data SET block = zeroblob(length(block)) "
                                                             "WHERE id > 10;");
    // Every stored page body is zeroed while the word tables are left as they were, so the two no
    // longer agree.
    QTest::newRow("text changed under the words") << QByteArray("UPDATE texts SET body = zeroblob(length(body));");
    // The packed text of one page, damaged as a bad disk or another program would.
    QTest::newRow("bad bytes in a packed page")
        << QByteArray("UPDATE texts SET body = substr(body, 1, 8) || X'DEADBEEF' || substr(body, 13) "
                      "WHERE id = (SELECT min(id) FROM texts);");
    // The first four bytes of the first stored page become 0x7FFFFFFF. substr from byte 5 keeps
    // the rest, so the length is unchanged.
    QTest::newRow("packed page claiming 2 GB") << QByteArray("UPDATE texts SET body = X'7FFFFFFF' || substr(body, 5) "
                                                             "WHERE id = (SELECT min(id) FROM texts);");
    // The last three bytes of the first stored page are dropped.
    QTest::newRow("packed page cut short") << QByteArray("UPDATE texts SET body = substr(body, 1, length(body) - 3) "
                                                         "WHERE id = (SELECT min(id) FROM texts);");
}

void TestIndexHealing::damagedIndexIsRebuilt()
{
    QFETCH(QByteArray, sql);
    QVERIFY(testing::writeTextPdf(doc(u"a.pdf"_s), {u"Charpente métallique"_s, u"Assemblages boulonnés"_s}));
    QVERIFY(testing::writeTextPdf(doc(u"b.pdf"_s), {u"Charpente en bois lamellé"_s}));
    QVERIFY(testing::writeTextPdf(doc(u"c.pdf"_s), {u"Couverture métallique"_s}));
    // The first build is of an empty cache, so it must not count as a rebuild.
    IndexSummary summary = update();
    QVERIFY2(summary.error.isEmpty(), qPrintable(summary.error));
    QVERIFY(!summary.rebuilt);
    QCOMPARE(codesFound(u"métallique"_s), (QStringList{u"a"_s, u"c"_s}));

    if (sql.isEmpty()) {
        QFile file(m_index);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Over 8192 bytes ensures the modulus below is at least 4097. It also leaves room to
        // damage bytes past the first 4096.
        QVERIFY(bytes.size() > 8192);
        // 200 bytes flipped past the file's first page, the same every run.
        quint32 seed = 2026;
        for (int i = 0; i < 200; ++i) {
            // A linear congruential step, wrapping modulo 2^32 through unsigned arithmetic. The
            // fixed seed gives the same 200 positions on every run.
            seed = seed * 1103515245u + 12345u;
            // The offset stays in [4096, size). For a 20480-byte file, it is 4096 plus seed %
            // 16384.
            const qsizetype at = 4096 + qsizetype(seed % quint32(bytes.size() - 4096));
            // All bits of the byte are inverted. A position drawn twice is flipped back.
            bytes[at] = char(~bytes.at(at));
        }
        QVERIFY(file.seek(0));
        // The same length is written back from offset 0, so the file's size does not change.
        QCOMPARE(file.write(bytes), bytes.size());
    } else {
        QCOMPARE(execSql(m_index, sql), SQLITE_OK);
    }

    summary = update();
    QVERIFY2(summary.error.isEmpty(), qPrintable(summary.error));
    QVERIFY(summary.rebuilt);
    // All three PDFs are read again from scratch, not just the ones whose data was hit.
    QCOMPARE(summary.read, 3);
    QCOMPARE(codesFound(u"métallique"_s), (QStringList{u"a"_s, u"c"_s}));
    QCOMPARE(codesFound(u"boulonnés"_s), QStringList{u"a"_s});
    // "charpentes" finds the singular in a and b, so the stems were rebuilt too, not only the
    // words.
    QCOMPARE(codesFound(u"charpentes"_s), (QStringList{u"a"_s, u"b"_s}));
    // Sound again: the next update neither rebuilds nor reads.
    summary = update();
    QVERIFY(!summary.rebuilt);
    QCOMPARE(summary.read, 0);
}

void TestIndexHealing::damagedPageReadsAsNoText()
{
    m_links = {u"a"_s};
    QVERIFY(testing::writeTextPdf(doc(u"a.pdf"_s), {u"Charpente métallique"_s, u"Assemblages boulonnés"_s}));
    QVERIFY(update().error.isEmpty());
    // Bytes 9 to 12 of the first stored page are replaced by four others. The 8 bytes before and
    // everything from byte 13 are kept, so the length is the same.
    QCOMPARE(execSql(m_index, "UPDATE texts SET body = substr(body, 1, 8) || X'DEADBEEF' || substr(body, 13) "
                              "WHERE id = (SELECT min(id) FROM texts);"),
             SQLITE_OK);
    // Damage the file's date does not tell: only reading the page finds it.
    TextIndex::markClean(m_index);

    {
        TextIndex index;
        QVERIFY(index.openForReading(m_index));
        // -1 comes back when the path is not in the index, and the check on the next line rejects
        // it.
        const qint64 id = index.fileIds().value(u"doc/a.pdf"_s, -1);
        QVERIFY(id > 0);
        // The damaged page 1 yields an empty string and no error.
        QVERIFY(index.pageText(id, 1).isEmpty());
        // Page 2 is still read intact.
        QVERIFY(index.pageText(id, 2).contains(u"Assemblages boulonnés"_s));
        // The damaged read leaves no ".clean" file beside the index, although markClean was called
        // before it. The update below then rebuilds.
        QVERIFY(!QFileInfo::exists(m_index + u".clean"_s));
    }
    // The hit stays, without an extract.
    QCOMPARE(codesFound(u"charpente"_s), QStringList{u"a"_s});

    const IndexSummary summary = update();
    QVERIFY2(summary.error.isEmpty(), qPrintable(summary.error));
    QVERIFY(summary.rebuilt);
    QCOMPARE(summary.read, 1);
    TextIndex index;
    QVERIFY(index.openForReading(m_index));
    // After the rebuild, page 1 reads its text again.
    QVERIFY(index.pageText(index.fileIds().value(u"doc/a.pdf"_s), 1).contains(u"Charpente métallique"_s));
}

void TestIndexHealing::failedReadingIsNotDamage_data()
{
    QTest::addColumn<QString>("what"); // how the stand-in fails b.pdf
    QTest::addColumn<int>("timeoutMs");
    QTest::newRow("out of time, killed") << u"silent"_s << 1000;
    // The child dies on its own well within its 10000 ms.
    QTest::newRow("child killed") << u"dies"_s << 10000;
}

void TestIndexHealing::failedReadingIsNotDamage()
{
    QFETCH(QString, what);
    QFETCH(int, timeoutMs);
    m_links = {u"a"_s, u"b"_s};
    QVERIFY(writeFile(doc(u"a.pdf"_s), standInFile(u"slow=0"_s)));
    QVERIFY(writeFile(doc(u"b.pdf"_s), standInFile(what)));

    IndexSummary summary = update(standIn(timeoutMs));
    QVERIFY2(summary.error.isEmpty(), qPrintable(summary.error));
    QCOMPARE(summary.read, 1);
    // A failure of the child is not the PDF's fault, so b.pdf is counted as not read and never as
    // damaged.
    QCOMPARE(summary.damaged, 0);
    QCOMPARE(summary.notRead, 1);
    QCOMPARE(summary.notReadFiles.size(), 1);
    QVERIFY2(summary.notReadFiles.first().startsWith(u"doc/b.pdf : "_s), qPrintable(summary.notReadFiles.first()));
    QVERIFY2(summaryText(summary).contains(u"non lu(s) cette fois"_s), qPrintable(summaryText(summary)));
    TextIndex index;
    QVERIFY(index.openForReading(m_index));
    // b.pdf is not recorded at all, so the next update sees it as new and tries it again.
    QVERIFY(!index.files().contains(u"doc/b.pdf"_s));
    index.close();

    // Unchanged, it is read again: by the real extractor this time, which
    // finds it is no PDF, and that is recorded...
    summary = update();
    QCOMPARE(summary.read, 1);
    QCOMPARE(summary.notRead, 0);
    QCOMPARE(summary.damaged, 1);
    QVERIFY(summary.damagedFiles.value(0).startsWith(u"doc/b.pdf : "_s));
    // ...so that it is not tried again,
    summary = update();
    QCOMPARE(summary.read, 0);
    // The damaged count comes from the index's state. damagedFiles lists only files found damaged
    // during this run.
    QCOMPARE(summary.damaged, 1);
    QVERIFY(summary.damagedFiles.isEmpty());
    // unless asked for.
    IndexOptions retry;
    // This makes the update read files already marked damaged, and b.pdf is reported again.
    retry.retryDamaged = true;
    summary = update(retry);
    QCOMPARE(summary.read, 1);
    QCOMPARE(summary.damaged, 1);
    QVERIFY(summary.damagedFiles.value(0).startsWith(u"doc/b.pdf : "_s));
}

void TestIndexHealing::textPastTheCapsIsCut_data()
{
    QTest::addColumn<QString>("what");  // the stand-in's way; empty: a real PDF of five pages
    QTest::addColumn<int>("maxPages");
    // Both the cut message and the page-text checks use this page.
    QTest::addColumn<int>("lastPage");  // the last page whose text is indexed
    // The five-page PDF is cut to pages 1 to 3, so "quatre" and "cinq" are left out.
    QTest::newRow("page cap, real PDF") << QString() << 3 << 3;
    QTest::newRow("page cap of the default limits") << u"floods=2000:16:2500"_s << 2000 << 2000;
    // 2,000 pages of 1 MiB: only 16 MiB are taken, the child stopped there.
    QTest::newRow("text cap") << u"floods=2000:1048576:2000"_s << 2000 << 16;
}

void TestIndexHealing::textPastTheCapsIsCut()
{
    QFETCH(QString, what);
    QFETCH(int, maxPages);
    QFETCH(int, lastPage);
    m_links = {u"a"_s};
    IndexOptions options;
    if (what.isEmpty()) {
        QVERIFY(testing::writeTextPdf(doc(u"a.pdf"_s), {u"un"_s, u"deux"_s, u"trois"_s, u"quatre"_s, u"cinq"_s}));
    } else {
        QVERIFY(writeFile(doc(u"a.pdf"_s), standInFile(what)));
        options = standIn();
    }
    options.limits.maxPages = maxPages;
    QElapsedTimer elapsed;
    elapsed.start();
    IndexSummary summary = update(options);
    QVERIFY2(summary.error.isEmpty(), qPrintable(summary.error));
    QCOMPARE(summary.read, 1);
    QCOMPARE(summary.damaged, 0);
    // QLocale(French) formats the page number with French digit grouping, as the summary does for
    // 2000.
    const QString cut = u"doc/a.pdf : indexé jusqu'à la page %1"_s.arg(QLocale(QLocale::French).toString(lastPage));
    QCOMPARE(summary.cutFiles, QStringList{cut});
    QVERIFY2(summaryText(summary).contains(u"indexé(s) en partie"_s), qPrintable(summaryText(summary)));

    // The file keeps its hits up to the cut, and the state says so at every update.
    const QString lastWord = what.isEmpty() ? u"trois"_s : u"flood"_s;
    QCOMPARE(codesFound(lastWord), QStringList{u"a"_s});
    if (what.isEmpty())
        QVERIFY(codesFound(u"quatre"_s).isEmpty());
    TextIndex index;
    QVERIFY(index.openForReading(m_index));
    QVERIFY(!index.pageText(index.fileIds().value(u"doc/a.pdf"_s), lastPage).isEmpty());
    // The page after the cut has no stored text.
    QVERIFY(index.pageText(index.fileIds().value(u"doc/a.pdf"_s), lastPage + 1).isEmpty());
    index.close();
    // The second run reads nothing. cutFiles still names the file, so it is taken from the stored
    // state.
    summary = update(options);
    QCOMPARE(summary.read, 0);
    QCOMPARE(summary.cutFiles, QStringList{cut});
}

void TestIndexHealing::secondSessionWaitsThenSearchesAsItIs()
{
    QVERIFY(testing::writeTextPdf(doc(u"a.pdf"_s), {u"Plâtrerie"_s}));
    QCOMPARE(update().read, 1);
    QVERIFY(testing::writeTextPdf(doc(u"b.pdf"_s), {u"Plâtrerie sèche"_s}));

    IndexLock other;
    // A wait of 0 takes the lock at once, so the update below meets a held lock.
    QCOMPARE(other.acquire(m_index, 0), IndexLock::State::Held);
    IndexOptions options;
    options.lockWaitMs = 500;
    QElapsedTimer elapsed;
    elapsed.start();
    IndexSummary summary = update(options);
    // The update must give up soon after its 500 ms lock wait, well under 5 s, rather than block.
    QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY(summary.busy);
    // Nothing is read while the lock is held. The existing index stays as the source for searches.
    QCOMPARE(summary.read, 0);
    // Behind the files, said so: the results may be partial.
    QVERIFY2(summary.error.contains(u"index en cours de mise à jour par une autre session : 1 fichier(s)"_s),
             qPrintable(summary.error));
    // The index stays as it was, and searched.
    QCOMPARE(codesFound(u"plâtrerie"_s), QStringList{u"a"_s});
    // Up to date, only the notice.
    m_links = {u"a"_s};
    // With only a.pdf linked and already indexed, nothing is behind. error is empty, but the
    // summary text still gives the notice.
    summary = update(options);
    QVERIFY(summary.busy);
    QVERIFY2(summary.error.isEmpty(), qPrintable(summary.error));
    QVERIFY2(summaryText(summary).contains(u"index en cours de mise à jour par une autre session"_s,
                                           Qt::CaseInsensitive),
             qPrintable(summaryText(summary)));
    // Links are restored so that b.pdf is pending again once the lock is released.
    m_links = {u"a"_s, u"b"_s};

    other.release();
    // Once the other holder lets go, the same 500 ms wait is enough and b.pdf is read.
    summary = update(options);
    QVERIFY(!summary.busy);
    QCOMPARE(summary.read, 1);
    QCOMPARE(codesFound(u"plâtrerie"_s), (QStringList{u"a"_s, u"b"_s}));
}

void TestIndexHealing::lockFileIsNeverFollowed()
{
    QVERIFY(testing::writeTextPdf(doc(u"a.pdf"_s), {u"Étanchéité"_s}));
    QCOMPARE(update().read, 1);
    // A link planted in the lock's place is not followed (nor its target created)...
    const QString target = m_cache->filePath(u"elsewhere"_s);
    // The first update left m_index.lock behind. Removing it must succeed before a link takes its
    // place.
    QVERIFY(QFile::remove(m_index + u".lock"_s));
    // The link points to a path that does not exist under the cache.
    QVERIFY(QFile::link(target, m_index + u".lock"_s));
    QVERIFY(testing::writeTextPdf(doc(u"b.pdf"_s), {u"Étanchéité"_s}));
    const IndexSummary summary = update();
    // The link's target was not created, so the lock file was never opened through the link.
    QVERIFY(!QFileInfo::exists(target));
    // ...and the index is searched as it is, out of date and said so.
    QVERIFY(summary.readOnly);
    QCOMPARE(summary.read, 0);
    QVERIFY(summary.error.contains(u"1 fichier(s) PDF nouveaux ou modifiés non indexés"_s));
    QCOMPARE(codesFound(u"étanchéité"_s), QStringList{u"a"_s});
}

void TestIndexHealing::sqliteCodesInFrench_data()
{
    QTest::addColumn<int>("code");
    // With an empty string, any non-empty French text is accepted, provided it holds none of
    // SQLite's English words.
    QTest::addColumn<QString>("text"); // empty: any French text
    QTest::newRow("busy") << SQLITE_BUSY << u"base occupée par une autre session"_s;
    QTest::newRow("busy, snapshot") << SQLITE_BUSY_SNAPSHOT << u"base occupée par une autre session"_s;
    QTest::newRow("locked") << SQLITE_LOCKED << u"base occupée par une autre session"_s;
    QTest::newRow("corrupt") << SQLITE_CORRUPT << u"index endommagé"_s;
    QTest::newRow("corrupt, virtual table") << SQLITE_CORRUPT_VTAB << u"index endommagé"_s;
    QTest::newRow("not a database") << SQLITE_NOTADB << u"index endommagé"_s;
    QTest::newRow("full") << SQLITE_FULL << u"disque plein"_s;
    QTest::newRow("read-only") << SQLITE_READONLY << u"accès refusé"_s;
    QTest::newRow("read-only, cannot lock") << SQLITE_READONLY_CANTLOCK << u"accès refusé"_s;
    QTest::newRow("cannot open") << SQLITE_CANTOPEN << u"accès refusé"_s;
    QTest::newRow("permission") << SQLITE_PERM << u"accès refusé"_s;
    QTest::newRow("out of memory") << SQLITE_NOMEM << QString();
    QTest::newRow("input/output") << SQLITE_IOERR << QString();
    QTest::newRow("input/output, short read") << SQLITE_IOERR_SHORT_READ << QString();
    QTest::newRow("interrupted") << SQLITE_INTERRUPT << QString();
    QTest::newRow("schema") << SQLITE_SCHEMA << QString();
    QTest::newRow("constraint") << SQLITE_CONSTRAINT << QString();
    QTest::newRow("protocol") << SQLITE_PROTOCOL << QString();
    QTest::newRow("generic error") << SQLITE_ERROR << QString();
    // A code SQLite does not define must still get a French text.
    QTest::newRow("unknown code") << 4242 << QString();
}

void TestIndexHealing::sqliteCodesInFrench()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    const QString french = sqliteErrorText(code);
    if (!text.isEmpty())
        QCOMPARE(french, text);
    QVERIFY(!french.isEmpty());
    // Not one word of SQLite's own English message.
    const QString english = QString::fromUtf8(sqlite3_errstr(code)).toLower();
    // The text is split on runs of characters outside a–z, and words under 4 letters are skipped.
    // From "database is locked", "database" and "locked" are checked, and "is" is not.
    for (const QString &word : english.split(QRegularExpression(u"[^a-z]+"_s), Qt::SkipEmptyParts))
        if (word.size() >= 4)
            QVERIFY2(!french.contains(word, Qt::CaseInsensitive), qPrintable(french + u" / "_s + english));
    // These English words are refused for every code, whatever sqlite3_errstr says.
    for (const char *english : {"database", "disk", "error", "malformed", "locked", "unable", "file"})
        QVERIFY2(!french.contains(QLatin1StringView(english), Qt::CaseInsensitive), qPrintable(french));
}

QTEST_MAIN(TestIndexHealing)
#include "tst_indexhealing.moc"
