// SPDX-License-Identifier: GPL-3.0-or-later
// The text index follows the files: new, changed and removed PDFs, damaged
// ones, ones without text or without a document, a bad cache file and one
// of the previous formats, and the pages' text kept exactly.
#include "fulltext/IndexUpdate.h"
#include "fulltext/QueryParser.h"
#include "fulltext/QuickSearch.h"
#include "fulltext/Stems.h"
#include "fulltext/TextIndex.h"
#include "fulltext/WordTokenizer.h"
#include "fulltext/Words.h"
#include "TestPdf.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kelvane::fulltext;

namespace {

// Moves a file's date away from the one it was indexed at, as an edit a
// second later would.
bool touch(const QString &path, int seconds)
{
    // setFileTime needs an open file, so it is opened read-write. The new date is relative to now,
    // not to the file's old date.
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime);
}

} // namespace

class TestIndexUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void damagedAndEmptyFilesAreCounted();
    void unlinkedFileIsNotIndexed();
    void followsAddedChangedAndRemovedFiles();
    void badCacheIsRebuilt_data();
    void badCacheIsRebuilt();
    void previousFormatIsRebuilt();
    void olderFormatIsRebuiltOnce_data();
    void olderFormatIsRebuiltOnce();
    void pageTextKeptExactly_data();
    void pageTextKeptExactly();
    void stopFlagEndsBetweenFiles();

private:
    // Unlike the healing tests, the codes keep find's order.
    QStringList codesFound(const QString &query);
    // Lists the distinct terms of the stems table in sorted order. On failure it returns a single
    // message, so a QCOMPARE shows the reason.
    QStringList stemsInIndex() const;
    QString doc(const QString &name) const { return m_folder->filePath(u"doc/"_s + name); }
    IndexSummary update() { return updateIndex(m_folder->path(), m_links, m_index); }

    std::unique_ptr<QTemporaryDir> m_cache;
    std::unique_ptr<QTemporaryDir> m_folder;
    QStringList m_links;
    QString m_index;
};

void TestIndexUpdate::init()
{
    m_cache = std::make_unique<QTemporaryDir>();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_cache->isValid() && m_folder->isValid());
    qputenv("XDG_CACHE_HOME", m_cache->path().toUtf8());
    QVERIFY(QDir(m_folder->path()).mkdir(u"doc"_s));
    m_index = TextIndex::pathFor(m_folder->path());
    m_links = {u"a"_s, u"b"_s, u"c"_s};
}

QStringList TestIndexUpdate::codesFound(const QString &query)
{
    QList<Document> documents;
    for (const QString &link : std::as_const(m_links))
        documents.append({link, {}, {}, {}, {}, {}, link});
    QuickSearch search(documents, m_index);
    QStringList codes;
    for (const QuickHit &hit : search.find(query, 0))
        codes.append(search.documents().at(hit.document).code);
    return codes;
}

QStringList TestIndexUpdate::stemsInIndex() const
{
    sqlite3 *raw = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so a missing index gives "(not opened)" rather than a new
    // empty file.
    if (sqlite3_open_v2(m_index.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return {u"(not opened)"_s};
    const kelvane::SqliteDb db(raw);
    sqlite3_stmt *statement = nullptr;
    // The tokenizer must be registered before the stems table is used. fts5vocab in the temp
    // schema lists its terms for this connection only.
    if (!registerWordTokenizer(raw)
        || sqlite3_exec(raw, "CREATE VIRTUAL TABLE temp.vocabulary USING fts5vocab(main, stems, 'row')", nullptr,
                        nullptr, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(raw, "SELECT term FROM vocabulary ORDER BY term", -1, &statement, nullptr) != SQLITE_OK)
        return {QString::fromUtf8(sqlite3_errmsg(raw))};
    // The statement is held in SqliteStatement from here until the function returns.
    const kelvane::SqliteStatement owned(statement);
    QStringList stems;
    while (sqlite3_step(statement) == SQLITE_ROW)
        stems.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
    return stems;
}

void TestIndexUpdate::damagedAndEmptyFilesAreCounted()
{
    QVERIFY(testing::writeTextPdf(doc(u"a.pdf"_s), {u"Granulats concassés"_s}));
    QVERIFY(testing::writeDamagedPdf(doc(u"b.pdf"_s)));
    // Two empty pages make a PDF with no text.
    QVERIFY(testing::writeTextPdf(doc(u"c.pdf"_s), {QString(), QString()}));

    IndexSummary summary = update();
    QVERIFY2(summary.error.isEmpty(), qPrintable(summary.error));
    QCOMPARE(summary.files, 3);
    // The damaged and the text-less files are both counted as read.
    QCOMPARE(summary.read, 3);
    QCOMPARE(summary.damaged, 1);
    QCOMPARE(summary.damagedFiles.size(), 1);
    QVERIFY2(summary.damagedFiles.first().startsWith(u"doc/b.pdf : "_s), qPrintable(summary.damagedFiles.first()));
    QCOMPARE(summary.withoutText, 1);
    QCOMPARE(codesFound(u"granulats"_s), QStringList{u"a"_s});

    // Unchanged, the damaged file is not tried again but still counted.
    summary = update();
    QCOMPARE(summary.read, 0);
    QCOMPARE(summary.damaged, 1);
}

void TestIndexUpdate::unlinkedFileIsNotIndexed()
{
    // orphan.pdf sits in doc/ but no link names it.
    QVERIFY(testing::writeTextPdf(doc(u"a.pdf"_s), {u"Enduits"_s}));
    QVERIFY(testing::writeTextPdf(doc(u"orphan.pdf"_s), {u"Enduits orphelins"_s}));
    const IndexSummary summary = update();
    // Only linked files count, so orphan.pdf is not among them.
    QCOMPARE(summary.files, 1);
    QCOMPARE(summary.read, 1);
    TextIndex index;
    QVERIFY(index.openForReading(m_index));
    QCOMPARE(index.fileIds().keys(), QStringList{u"doc/a.pdf"_s});
    // No word from orphan.pdf reached the index.
    QVERIFY(index.firstPages(u"orphelins"_s).empty());
}

void TestIndexUpdate::followsAddedChangedAndRemovedFiles()
{
    QVERIFY(testing::writeTextPdf(doc(u"a.pdf"_s), {u"Isolation thermique"_s}));
    QVERIFY(testing::writeTextPdf(doc(u"b.pdf"_s), {u"Menuiseries extérieures"_s}));
    QCOMPARE(update().read, 2);
    QCOMPARE(codesFound(u"thermique"_s), QStringList{u"a"_s});

    // Unchanged: nothing is read again.
    IndexSummary summary = update();
    QCOMPARE(summary.read, 0);
    QCOMPARE(summary.removed, 0);

    // Changed: its new words replace the old ones.
    QVERIFY(testing::writeTextPdf(doc(u"a.pdf"_s), {u"Isolation acoustique"_s}));
    // Size and date are what mark a file as changed. The date is moved 10 s ahead, since a rewrite
    // right after the first may keep the same second.
    QVERIFY(touch(doc(u"a.pdf"_s), 10));
    // Added.
    QVERIFY(testing::writeTextPdf(doc(u"c.pdf"_s), {u"Couverture en tuiles"_s}));
    // Removed.
    QVERIFY(QFile::remove(doc(u"b.pdf"_s)));
    summary = update();
    // a.pdf (changed) and c.pdf (new) are read. b.pdf is removed.
    QCOMPARE(summary.read, 2);
    QCOMPARE(summary.removed, 1);
    QCOMPARE(summary.files, 2);
    QVERIFY(codesFound(u"thermique"_s).isEmpty());
    QCOMPARE(codesFound(u"acoustique"_s), QStringList{u"a"_s});
    QVERIFY(codesFound(u"menuiseries"_s).isEmpty());
    QVERIFY(codesFound(u"menuiserie"_s).isEmpty()); // by its stem
    QCOMPARE(codesFound(u"tuiles"_s), QStringList{u"c"_s});

    // A file no document links to any more leaves the index too.
    m_links = {u"a"_s};
    summary = update();
    // c.pdf still exists on disk but is no longer linked, so it is removed without anything being
    // read.
    QCOMPARE(summary.removed, 1);
    QCOMPARE(summary.read, 0);
    TextIndex index;
    QVERIFY(index.openForReading(m_index));
    QCOMPARE(index.fileIds().keys(), QStringList{u"doc/a.pdf"_s});
    // The stems keep no text of their own: what left the index must have
    // left them too, to the last stem.
    QCOMPARE(stemsInIndex(), (QStringList{frenchStem(u"acoustique"), frenchStem(u"Isolation")}));
}

void TestIndexUpdate::badCacheIsRebuilt_data()
{
    // Every row leaves a file the reader must refuse, and the next update must start over.
    QTest::addColumn<QByteArray>("sql"); // run on the cache file; empty: garbage bytes instead
    QTest::newRow("garbage bytes") << QByteArray();
    QTest::newRow("another schema") << QByteArray("DROP TABLE files; CREATE TABLE files(x);");
    QTest::newRow("another version")
        << QByteArray("PRAGMA user_version = 99;");
    // The tables are all as expected, but there is one table too many.
    QTest::newRow("an extra table") << QByteArray("CREATE TABLE extra(x);");
    // A trigger on files that would empty it on every insert.
    QTest::newRow("a trigger") << QByteArray(
        "CREATE TRIGGER t AFTER INSERT ON files BEGIN DELETE FROM files; END;");
}

void TestIndexUpdate::badCacheIsRebuilt()
{
    QFETCH(QByteArray, sql);
    QVERIFY(testing::writeTextPdf(doc(u"a.pdf"_s), {u"Charpente métallique"_s}));
    QCOMPARE(update().read, 1);
    if (sql.isEmpty()) {
        // The write-ahead and shared-memory files are removed so the garbage main file is not
        // paired with the previous log.
        QFile::remove(m_index + u"-wal"_s);
        QFile::remove(m_index + u"-shm"_s);
        QFile file(m_index);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 8192 bytes of one repeated value, with no valid SQLite header.
        file.write(QByteArray(8192, '\xA5'));
    } else {
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open(m_index.toUtf8().constData(), &raw), SQLITE_OK);
        const kelvane::SqliteDb db(raw);
        QCOMPARE(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // A reader does not use it...
    TextIndex reader;
    QVERIFY(!reader.openForReading(m_index));
    // A refused index gives no hits, not an error.
    QVERIFY(codesFound(u"métallique"_s).isEmpty());
    // ...and the next update starts again from nothing.
    const IndexSummary summary = update();
    QVERIFY2(summary.error.isEmpty(), qPrintable(summary.error));
    // a.pdf is read again although its size and date did not change.
    QCOMPARE(summary.read, 1);
    QCOMPARE(codesFound(u"métallique"_s), QStringList{u"a"_s});
}

void TestIndexUpdate::previousFormatIsRebuilt()
{
    // An index as the previous format wrote it (words cut by SQLite's
    // unicode61, blind to ligatures), holding a.pdf at its current size and
    // date: only the format tells that it must be read again.
    const QString typeset = u"Le coeﬃcient de sécurité"_s;
    QVERIFY(testing::writeTextPdf(doc(u"a.pdf"_s), {typeset}));
    const QFileInfo pdf(doc(u"a.pdf"_s));
    // No update has run yet, so the index's folder may not exist.
    QVERIFY(QDir().mkpath(QFileInfo(m_index).absolutePath()));
    {
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open(m_index.toUtf8().constData(), &raw), SQLITE_OK);
        const kelvane::SqliteDb db(raw);
        // The modified column holds milliseconds since the epoch, as toMSecsSinceEpoch gives. The
        // files row matches the PDF on disk exactly.
        const QByteArray sql = "PRAGMA application_id = " + QByteArray::number(0x4B4C5654)
            + "; PRAGMA user_version = 1; "
              "CREATE TABLE files(id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, "
              "size INTEGER NOT NULL, modified INTEGER NOT NULL, status INTEGER NOT NULL); "
              "CREATE VIRTUAL TABLE pages USING fts5(body, "
              "tokenize = 'unicode61 remove_diacritics 2', prefix = '1 2 3'); "
              "INSERT INTO files VALUES (1, 'doc/a.pdf', "
            + QByteArray::number(pdf.size()) + ", " + QByteArray::number(pdf.lastModified().toMSecsSinceEpoch())
            + ", 0); INSERT INTO pages(rowid, body) VALUES (65536, '" + typeset.toUtf8() + "');";
        QCOMPARE(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    TextIndex reader;
    QVERIFY(!reader.openForReading(m_index));
    // The ligature "ﬃ" was kept as written, so "coefficient" would not match even if the file were
    // accepted.
    QVERIFY(codesFound(u"coefficient"_s).isEmpty());

    const IndexSummary summary = update();
    QVERIFY2(summary.error.isEmpty(), qPrintable(summary.error));
    QCOMPARE(summary.read, 1);
    QCOMPARE(codesFound(u"coefficient"_s), QStringList{u"a"_s});
    // Once rebuilt, the same file opens for reading.
    QVERIFY(reader.openForReading(m_index));
}

void TestIndexUpdate::olderFormatIsRebuiltOnce_data()
{
    // The schema of the format and its row of a.pdf; %1 is the page's text.
    QTest::addColumn<QByteArray>("sql");
    // Format 2 has the word table with the kelvane_words tokenizer, but no stems table.
    QTest::newRow("2, without stems")
        << QByteArray("PRAGMA user_version = 2; "
                      "CREATE TABLE files(id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, "
                      "size INTEGER NOT NULL, modified INTEGER NOT NULL, status INTEGER NOT NULL); "
                      "CREATE VIRTUAL TABLE pages USING fts5(body, tokenize = 'kelvane_words', prefix = '1 2 3'); "
                      "INSERT INTO files VALUES (1, 'doc/a.pdf', %size, %modified, 0); "
                      "INSERT INTO pages(rowid, body) VALUES (65536, '%text');");
    // Format 4 adds the cut column and a contentless stems table built with kelvane_stems.
    QTest::newRow("4, the text inside the words")
        << QByteArray("PRAGMA user_version = 4; "
                      "CREATE TABLE files(id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, "
                      "size INTEGER NOT NULL, modified INTEGER NOT NULL, status INTEGER NOT NULL, "
                      "cut INTEGER NOT NULL); "
                      "CREATE VIRTUAL TABLE pages USING fts5(body, tokenize = 'kelvane_words', prefix = '1 2 3'); "
                      "CREATE VIRTUAL TABLE stems USING fts5(body, content = '', detail = none, "
                      "columnsize = 0, tokenize = 'kelvane_stems'); "
                      "INSERT INTO files VALUES (1, 'doc/a.pdf', %size, %modified, 0, 0); "
                      "INSERT INTO pages(rowid, body) VALUES (65536, '%text'); "
                      "INSERT INTO stems(rowid, body) VALUES (65536, '%text');");
}

void TestIndexUpdate::olderFormatIsRebuiltOnce()
{
    // An index as an older format wrote it, sound and holding a.pdf at its
    // current size and date: only the format tells that it must be read
    // again, and once only.
    QFETCH(QByteArray, sql);
    const QString text = u"Des bétons armés"_s;
    QVERIFY(testing::writeTextPdf(doc(u"a.pdf"_s), {text}));
    const QFileInfo pdf(doc(u"a.pdf"_s));
    QVERIFY(QDir().mkpath(QFileInfo(m_index).absolutePath()));
    {
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open(m_index.toUtf8().constData(), &raw), SQLITE_OK);
        const kelvane::SqliteDb db(raw);
        // FTS5 needs the named tokenizers to exist when the virtual tables are created.
        QVERIFY(registerWordTokenizer(raw));
        sql = "PRAGMA application_id = " + QByteArray::number(0x4B4C5654) + "; " + sql;
        // The placeholders take the PDF's real size, its date in milliseconds and the page text.
        // The text has no apostrophe, so it fits inside the SQL quotes.
        sql.replace("%size", QByteArray::number(pdf.size()))
            .replace("%modified", QByteArray::number(pdf.lastModified().toMSecsSinceEpoch()))
            .replace("%text", text.toUtf8());
        QCOMPARE(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    TextIndex reader;
    QVERIFY(!reader.openForReading(m_index));
    QVERIFY(codesFound(u"béton"_s).isEmpty());

    IndexSummary summary = update();
    QVERIFY2(summary.error.isEmpty(), qPrintable(summary.error));
    QCOMPARE(summary.read, 1);
    // The singular finds the plural: the stems are there now.
    QCOMPARE(codesFound(u"béton armé"_s), QStringList{u"a"_s});
    QVERIFY(reader.openForReading(m_index));
    QVERIFY(reader.pageText(reader.fileIds().value(u"doc/a.pdf"_s), 1).contains(text));
    reader.close();
    summary = update();
    // The rebuilt file carries the current format, so the second update reads nothing.
    QCOMPARE(summary.read, 0);
    QCOMPARE(summary.files, 1);
    QCOMPARE(codesFound(u"béton armé"_s), QStringList{u"a"_s});
}

void TestIndexUpdate::pageTextKeptExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    // "maconnerie" is typed without its cedilla and must find "maçonnerie".
    QTest::newRow("accents") << u"Béton armé : résistance à la compression, façade, maçonnerie, ŒUVRE, été, "
                                u"Ægypte, naïf, Noël, où, ça, Ÿ."_s
                             << u"maconnerie"_s;
    QTest::newRow("ligatures and compatibility forms")
        << u"Le coeﬃcient ﬁnal de l'œuvre ; ﬂexion, ½ mètre, ＡＢＣ plein, x² et 𝐁old, ﬀ."_s << u"coefficient"_s;
    // The text cap of a file (ExtractionLimits) on one page, many-byte
    // letters all along, the word asked for at its very end.
    QString large;
    // Reserves 9 Mi UTF-16 units, more than the 8 Mi the loop reaches plus the final word.
    large.reserve(9 * 1024 * 1024);
    // Stops once the text takes 16 MiB as UTF-16, i.e. 8,388,608 QChars. Each line is about 17
    // characters plus the digits of i.
    for (int i = 0; large.size() * 2 < 16 * 1024 * 1024; ++i)
        large += u"béton%1 œuvre ﬁbre\n"_s.arg(i);
    // The word is appended after the loop so it is at the very end of the page.
    QTest::newRow("a page of 16 MiB") << large + u" quetzalcoatl"_s << u"quetzalcoatl"_s;
}

// The writer is used directly, with no PDF, so the stored text is exactly the string given.
void TestIndexUpdate::pageTextKeptExactly()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    m_links = {u"a"_s};
    QVERIFY(QDir().mkpath(QFileInfo(m_index).absolutePath()));
    {
        TextIndex writer;
        QVERIFY(writer.openForWriting(m_index).ok);
        QVERIFY(writer.beginBatch());
        // Two pages: "première" is page 1 and the text under test is page 2.
        QVERIFY(writer.putFile(u"doc/a.pdf"_s, 1, 1, FileStatus::Indexed, {u"première"_s, text}));
        // Commit ends the batch, and the braces end the writer before the reader opens the file.
        QVERIFY(writer.commitBatch());
    }
    TextIndex reader;
    QVERIFY(reader.openForReading(m_index));
    const QString kept = reader.pageText(reader.fileIds().value(u"doc/a.pdf"_s), 2);
    // Sizes are compared first, then contents with QVERIFY, so a mismatch does not print two
    // strings of up to 16 MiB.
    QCOMPARE(kept.size(), text.size());
    QVERIFY(kept == text);
    reader.close();

    // The extract is the one of the text as it was written.
    QuickSearch search(QList<Document>{{u"a"_s, {}, {}, {}, {}, {}, u"a"_s}}, m_index);
    const QList<QuickHit> hits = search.find(query, 1);
    QCOMPARE(hits.size(), 1);
    // Page 2, because page 1 holds only "première".
    QCOMPARE(hits.first().page, 2);
    const ParsedQuery parsed = QueryParser::parse(query);
    QVERIFY(!hits.first().extract.isEmpty());
    // The extract must equal passageAround applied to the written text with the query's parsed
    // words and stems.
    QCOMPARE(hits.first().extract, passageAround(text, parsed.words(), parsed.stems()));
}

void TestIndexUpdate::stopFlagEndsBetweenFiles()
{
    QVERIFY(testing::writeTextPdf(doc(u"a.pdf"_s), {u"Dallage"_s}));
    QVERIFY(testing::writeTextPdf(doc(u"b.pdf"_s), {u"Dallage"_s}));
    // The flag is already set before the update starts, so it stops before the first file.
    const std::atomic_bool stop{true};
    IndexSummary summary = updateIndex(m_folder->path(), m_links, m_index, {}, &stop);
    QVERIFY(summary.stopped);
    QCOMPARE(summary.read, 0);
    // The stopped run recorded nothing that blocks a later read, so both files are read.
    summary = update();
    QVERIFY(!summary.stopped);
    QCOMPARE(summary.read, 2);
}

QTEST_MAIN(TestIndexUpdate)
#include "tst_indexupdate.moc"
