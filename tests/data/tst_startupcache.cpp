// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up cache: every kelvane-query output is the same read from the
// file and from the cache; a damaged or stale cache is a miss. A copy of
// kelvane-query without the reader beside it shows which: it can only
// answer from the cache.
#include "assistant/HotSpots.h"
#include "data/Connection.h"
#include "data/Snapshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#define XXH_INLINE_ALL
#include <xxhash.h>

using namespace Qt::StringLiterals;

namespace {

struct Run {
    int exitCode = -1; // -1: did not end normally
    QByteArray out;
};

// Layout of the cache header, as the program writes it.
constexpr int VersionOffset = 8;
constexpr int FileSizeOffset = 64;
constexpr int SectionsOffset = 104; // five {offset, size, hash} records of 8 bytes each
constexpr int HeaderHashOffset = 224;

quint64 readU64(const QByteArray &bytes, int at)
{
    quint64 v = 0;
    std::memcpy(&v, bytes.constData() + at, sizeof v);
    return v;
}

void writeU64(QByteArray &bytes, int at, quint64 v)
{
    std::memcpy(bytes.data() + at, &v, sizeof v);
}

void resealHeader(QByteArray &bytes)
{
    writeU64(bytes, HeaderHashOffset, XXH3_64bits(bytes.constData(), HeaderHashOffset));
}

} // namespace

class TestStartupCache : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sameOutputs_data();
    void sameOutputs();
    void damagedCache_data();
    void damagedCache();
    void editedDatabase();
    void fullOutputFails();
    void abandonedTemporaryFiles();
    void treesOfOtherCatalogueCode_data();
    void treesOfOtherCatalogueCode();
    void notAFile_data();
    void notAFile();
    void cutWhileInUse_data();
    void cutWhileInUse();
    void cutByAnotherProcess();
    void writtenByFind();

private:
    Run run(const QString &program, const QStringList &args, const QString &cacheHome,
            const QByteArray &input = {}) const;
    QString cacheFile(const QString &cacheHome) const;
    QString warmCache();

    QTemporaryDir m_dir;
    QString m_database;
    QString m_query;     // the real program, reader beside it
    QString m_loneQuery; // a copy without the reader: answers from the cache or fails
};

void TestStartupCache::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString folder = m_dir.filePath(u"db"_s);
    QVERIFY(QDir().mkpath(folder));
    m_database = folder + u"/Referentiel.mdb"_s;
    QVERIFY(QFile::copy(QStringLiteral(KELVANE_SAMPLE_DIR) + u"/Referentiel.mdb"_s, m_database));
    m_query = QCoreApplication::applicationDirPath() + u"/kelvane-query"_s;
    QVERIFY(QDir().mkpath(m_dir.filePath(u"lone"_s)));
    m_loneQuery = m_dir.filePath(u"lone/kelvane-query"_s);
    QVERIFY(QFile::copy(m_query, m_loneQuery));
}

Run TestStartupCache::run(const QString &program, const QStringList &args, const QString &cacheHome,
                          const QByteArray &input) const
{
    QProcess process;
    process.setWorkingDirectory(QFileInfo(m_database).absolutePath());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_CACHE_HOME"_s, cacheHome);
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput()};
}

QString TestStartupCache::cacheFile(const QString &cacheHome) const
{
    const QStringList files = QDir(cacheHome + u"/kelvane"_s).entryList({u"*.startup"_s}, QDir::Files);
    return files.size() == 1 ? cacheHome + u"/kelvane/"_s + files.first() : QString();
}

// A cache folder filled by one start of the real program.
QString TestStartupCache::warmCache()
{
    static int n = 0;
    const QString home = m_dir.filePath(u"cache%1"_s.arg(++n));
    const Run first = run(m_query, {u"trees"_s}, home);
    return first.exitCode == 0 && !cacheFile(home).isEmpty() ? home : QString();
}

void TestStartupCache::sameOutputs_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("tables") << QStringList{u"tables"_s} << QByteArray();
    QTest::newRow("trees") << QStringList{u"trees"_s} << QByteArray();
    QTest::newRow("search") << QStringList{u"search"_s} << QByteArray("ET\tIntituléDoc\tb\n");
    QTest::newRow("rubric") << QStringList{u"rubric"_s, kelvane::assistant::rubricColumns().first()} << QByteArray();
}

void TestStartupCache::sameOutputs()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    const Run fromFile = run(m_query, args, m_dir.filePath(u"empty"_s), input);
    QCOMPARE(fromFile.exitCode, 0);
    QVERIFY(!fromFile.out.isEmpty());
    const QString home = warmCache();
    QVERIFY(!home.isEmpty());
    const Run fromCache = run(m_loneQuery, args, home, input);
    QCOMPARE(fromCache.exitCode, 0);
    QCOMPARE(fromCache.out, fromFile.out);
}

namespace {

// Where the build key lies in the header: its size, then its bytes.
constexpr int BuildKeySizeOffset = 16;
constexpr int BuildKeyOffset = 20;

// Header fields that tie the cache to the code that wrote it, changed with
// the header's hash made right again, so that only the field's own check
// can refuse it. False for any other damage.
bool editResealedHeader(const QString &damage, QByteArray &bytes)
{
    quint32 keySize = 0;
    std::memcpy(&keySize, bytes.constData() + BuildKeySizeOffset, sizeof keySize);
    quint32 version = 0;
    std::memcpy(&version, bytes.constData() + VersionOffset, sizeof version);
    if (damage == u"build-key-first")
        bytes[BuildKeyOffset] = char(bytes[BuildKeyOffset] ^ 0x01);
    else if (damage == u"build-key-last")
        bytes[BuildKeyOffset + int(keySize) - 1] = char(bytes[BuildKeyOffset + int(keySize) - 1] ^ 0x80);
    else if (damage == u"build-key-size")
        keySize -= 1;
    else if (damage == u"version-up")
        version += 1;
    else if (damage == u"version-down")
        version -= 1;
    else
        return false;
    std::memcpy(bytes.data() + BuildKeySizeOffset, &keySize, sizeof keySize);
    std::memcpy(bytes.data() + VersionOffset, &version, sizeof version);
    return true;
}

} // namespace

void TestStartupCache::damagedCache_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("treesUsable"); // the trees alone can be served from the cache
    QTest::addColumn<bool>("copyUsable");  // the copy of the database can be
    QTest::newRow("truncated in the header") << u"truncate-header"_s << false << false;
    QTest::newRow("truncated in the copy") << u"truncate-half"_s << false << false;
    QTest::newRow("empty file") << u"empty"_s << false << false;
    QTest::newRow("other format version") << u"version"_s << false << false;
    QTest::newRow("flipped byte in the header") << u"flip-header"_s << false << false;
    QTest::newRow("flipped byte in the copy") << u"flip-image"_s << true << false;
    QTest::newRow("other file size, header resealed") << u"size"_s << false << false;
    QTest::newRow("section offset out of range, header resealed") << u"offset"_s << false << false;
    QTest::newRow("section size out of range, header resealed") << u"length"_s << false << false;
    QTest::newRow("flipped byte in a tree") << u"flip-tree"_s << false << true;
    // The copy's rows are in the columns: without them, it is a miss too.
    QTest::newRow("flipped bytes in a tree and the columns") << u"flip-tree-columns"_s << false << false;
    QTest::newRow("flipped byte in a tree, columns malformed and resealed") << u"bad-columns"_s << false << false;
    // The copy is checked as the reader's is: an index the program did not
    // make (hashes resealed, so only that check can refuse it) is a miss.
    QTest::newRow("foreign index in the copy, resealed") << u"foreign-index"_s << true << false;
    // A tree whose hash is right but whose structure is not (a node that
    // claims a row it does not hold) is refused before anything reads it;
    // the copy is damaged too, so nothing else can answer.
    QTest::newRow("inconsistent tree, resealed") << u"bad-row"_s << false << false;
    // Written by another build or in another layout: nothing in it is used,
    // however well it is sealed.
    QTest::newRow("other build key, header resealed") << u"build-key-first"_s << false << false;
    QTest::newRow("other last byte of the build key, header resealed") << u"build-key-last"_s << false << false;
    QTest::newRow("shorter build key, header resealed") << u"build-key-size"_s << false << false;
    QTest::newRow("next format version, header resealed") << u"version-up"_s << false << false;
    QTest::newRow("previous format version, header resealed") << u"version-down"_s << false << false;
}

void TestStartupCache::damagedCache()
{
    QFETCH(QString, damage);
    QFETCH(bool, treesUsable);
    QFETCH(bool, copyUsable);
    const Run expected = run(m_query, {u"trees"_s}, m_dir.filePath(u"empty"_s));
    QCOMPARE(expected.exitCode, 0);
    const Run expectedTables = run(m_query, {u"tables"_s}, m_dir.filePath(u"empty"_s));
    QCOMPARE(expectedTables.exitCode, 0);
    const QString home = warmCache();
    QVERIFY(!home.isEmpty());
    QFile file(cacheFile(home));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    const int imageAt = int(readU64(bytes, SectionsOffset));
    const int treeAt = int(readU64(bytes, SectionsOffset + 24 * 3));
    const int columnsAt = int(readU64(bytes, SectionsOffset + 24 * 4));
    if (damage == u"truncate-header")
        bytes.truncate(HeaderHashOffset - 3);
    else if (damage == u"truncate-half")
        bytes.truncate(bytes.size() / 2);
    else if (damage == u"empty")
        bytes.clear();
    else if (damage == u"version")
        bytes[VersionOffset] = char(bytes[VersionOffset] + 1);
    else if (damage == u"flip-header")
        bytes[FileSizeOffset + 1] = char(bytes[FileSizeOffset + 1] ^ 0x10);
    else if (damage == u"flip-image")
        bytes[imageAt + 200] = char(bytes[imageAt + 200] ^ 0x01);
    else if (damage == u"flip-tree")
        bytes[treeAt + 10] = char(bytes[treeAt + 10] ^ 0x40);
    else if (damage == u"flip-tree-columns") {
        bytes[treeAt + 10] = char(bytes[treeAt + 10] ^ 0x40);
        bytes[columnsAt + 100] = char(bytes[columnsAt + 100] ^ 0x40);
    } else if (damage == u"bad-columns") {
        // The first table's row count made larger than its columns hold.
        bytes[treeAt + 10] = char(bytes[treeAt + 10] ^ 0x40);
        writeU64(bytes, columnsAt + 16, readU64(bytes, columnsAt + 16) + 1);
        const qint64 columnsSize = qint64(readU64(bytes, SectionsOffset + 24 * 4 + 8));
        writeU64(bytes, SectionsOffset + 24 * 4 + 16,
                 XXH3_64bits(bytes.constData() + columnsAt, std::size_t(columnsSize)));
    }
    else if (editResealedHeader(damage, bytes))
        resealHeader(bytes);
    else if (damage == u"size")
        writeU64(bytes, FileSizeOffset, readU64(bytes, FileSizeOffset) + 1);
    else if (damage == u"offset")
        writeU64(bytes, SectionsOffset + 24, quint64(bytes.size()) + 4096);
    else if (damage == u"length")
        writeU64(bytes, SectionsOffset + 8, quint64(1) << 62);
    else if (damage == u"foreign-index") {
        // Same length, another column: still an index SQLite accepts.
        const qsizetype index = bytes.indexOf("CREATE INDEX \"RTypeDoc_codeTypeDoc\" ON \"RTypeDoc\" (\"codeTypeDoc\"", imageAt);
        QVERIFY(index > 0);
        const qsizetype column = bytes.indexOf("(\"codeTypeDoc\"", index);
        bytes.replace(column, 14, "(\"TrieTypeDoc\"");
        const qint64 imageSize = qint64(readU64(bytes, SectionsOffset + 8));
        writeU64(bytes, SectionsOffset + 16, XXH3_64bits(bytes.constData() + imageAt, std::size_t(imageSize)));
    } else if (damage == u"bad-row") {
        // The first node's row (after a 16-byte head, then its parent) made
        // one too many, and the section's hash made right again.
        const int rowAt = treeAt + 16 + 4;
        quint32 row = 0;
        std::memcpy(&row, bytes.constData() + rowAt, sizeof row);
        ++row;
        std::memcpy(bytes.data() + rowAt, &row, sizeof row);
        bytes[imageAt + 200] = char(bytes[imageAt + 200] ^ 0x01);
        const qint64 treeSize = qint64(readU64(bytes, SectionsOffset + 24 * 3 + 8));
        writeU64(bytes, SectionsOffset + 24 * 3 + 16, XXH3_64bits(bytes.constData() + treeAt, std::size_t(treeSize)));
    }
    if (damage == u"size" || damage == u"offset" || damage == u"length" || damage == u"foreign-index"
        || damage == u"bad-row" || damage == u"bad-columns")
        resealHeader(bytes);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    // Without the reader, a miss is an error message, never a crash. The
    // trees need the copy only when their own sections are bad; the tables
    // always need it.
    const Run loneTrees = run(m_loneQuery, {u"trees"_s}, home);
    if (treesUsable || copyUsable) {
        QCOMPARE(loneTrees.exitCode, 0);
        QCOMPARE(loneTrees.out, expected.out);
    } else {
        QCOMPARE(loneTrees.exitCode, 1);
    }
    const Run loneTables = run(m_loneQuery, {u"tables"_s}, home);
    if (copyUsable) {
        QCOMPARE(loneTables.exitCode, 0);
        QCOMPARE(loneTables.out, expectedTables.out);
    } else {
        QCOMPARE(loneTables.exitCode, 1);
    }
    // With the reader, the file is read again where needed and gives the same outputs.
    const Run again = run(m_query, {u"trees"_s}, home);
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.out, expected.out);
    const Run againTables = run(m_query, {u"tables"_s}, home);
    QCOMPARE(againTables.exitCode, 0);
    QCOMPARE(againTables.out, expectedTables.out);
}

void TestStartupCache::editedDatabase()
{
    // Same size, same modification time, one byte changed: the hash of the
    // content tells the cache is stale.
    const QString home = warmCache();
    QVERIFY(!home.isEmpty());
    struct stat before{};
    QCOMPARE(::stat(QFile::encodeName(m_database).constData(), &before), 0);
    QFile db(m_database);
    QVERIFY(db.open(QIODevice::ReadWrite));
    QVERIFY(db.seek(db.size() - 1));
    char last = 0;
    QVERIFY(db.getChar(&last));
    QVERIFY(db.seek(db.size() - 1));
    QVERIFY(db.putChar(char(last ^ 0x01)));
    db.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(m_database).constData(), times, 0), 0);

    const Run lone = run(m_loneQuery, {u"trees"_s}, home);
    QCOMPARE(lone.exitCode, 1);

    QVERIFY(db.open(QIODevice::ReadWrite)); // put the byte back for the other cases
    QVERIFY(db.seek(db.size() - 1));
    QVERIFY(db.putChar(last));
}

void TestStartupCache::fullOutputFails()
{
    // The trees go out in large pieces, past the standard library's buffer,
    // the tables through it: a full disk must still be told, in words, from
    // the file and from the cache.
    const QString home = m_dir.filePath(u"full"_s);
    for (const QString &command : {u"trees"_s, u"trees"_s, u"tables"_s}) {
        QProcess process;
        process.setWorkingDirectory(QFileInfo(m_database).absolutePath());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_CACHE_HOME"_s, home);
        process.setProcessEnvironment(env);
        process.setStandardOutputFile(u"/dev/full"_s);
        process.start(m_query, {command});
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(errors, u"Écriture impossible sur la sortie standard (disque plein).\n"_s);
        QCOMPARE(cacheFile(home).isEmpty(), false); // written after the first start all the same
    }
}

void TestStartupCache::abandonedTemporaryFiles()
{
    // Left by writers that were killed: one of a process that is gone, one
    // of a process that still runs (this test), whatever their database.
    QProcess ended;
    ended.start(u"true"_s, {});
    QVERIFY(ended.waitForStarted());
    const qint64 gone = ended.processId();
    QVERIFY(gone > 0);
    QVERIFY(ended.waitForFinished());
    const QString home = m_dir.filePath(u"abandoned"_s);
    QVERIFY(QDir().mkpath(home + u"/kelvane"_s));
    QStringList left;
    for (const QString &name : {u"0123456789abcdef.startup.%1.tmp"_s.arg(gone),
                                u"0123456789abcdef.startup.%1.tmp"_s.arg(QCoreApplication::applicationPid())}) {
        QFile file(home + u"/kelvane/"_s + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        left << name;
    }
    // gone's process has ended; if its number were given again meanwhile,
    // its file would rightly stay.
    QVERIFY(::kill(pid_t(gone), 0) != 0);

    QCOMPARE(run(m_query, {u"trees"_s}, home).exitCode, 0);
    const QStringList files = QDir(home + u"/kelvane"_s).entryList(QDir::Files);
    QVERIFY(!files.contains(left.first()));
    QVERIFY(files.contains(left.last()));
    QVERIFY(!cacheFile(home).isEmpty());
    QCOMPARE(files.size(), 2); // the running process's file and the new cache
}

void TestStartupCache::treesOfOtherCatalogueCode_data()
{
    QTest::addColumn<QList<int>>("foreign");   // tree sections whose key is made another code's
    QTest::addColumn<bool>("cachedTreeShown"); // the level tree, altered, is shown from the cache
    QTest::addColumn<bool>("rewritten");       // the cache is written again as this code first wrote it
    QTest::newRow("every tree of this code") << QList<int>{} << true << false;
    QTest::newRow("the level tree of other code") << QList<int>{1} << false << false;
    // Built again, all three are written with the copy the cache held.
    QTest::newRow("every tree of other code") << QList<int>{1, 2, 3} << false << true;
}

void TestStartupCache::treesOfOtherCatalogueCode()
{
    // The header's key covers the code that makes the copy; each tree ends
    // with the key of the catalogue code that built it.
    constexpr int TreeKeySize = 32;
    QFETCH(QList<int>, foreign);
    QFETCH(bool, cachedTreeShown);
    QFETCH(bool, rewritten);
    const Run expected = run(m_query, {u"trees"_s}, m_dir.filePath(u"empty"_s));
    QCOMPARE(expected.exitCode, 0);
    QVERIFY(!expected.out.contains("#****"));
    const QString home = warmCache();
    QVERIFY(!home.isEmpty());
    QFile file(cacheFile(home));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    QByteArray bytes = written;
    // A caption of the level tree altered: shown, it can only come from the cache.
    const auto sectionAt = [&](int section) { return qsizetype(readU64(bytes, SectionsOffset + 24 * section)); };
    const auto sectionSize = [&](int section) { return qsizetype(readU64(bytes, SectionsOffset + 24 * section + 8)); };
    const qsizetype caption = bytes.indexOf("*****", sectionAt(1));
    QVERIFY(caption > 0 && caption < sectionAt(1) + sectionSize(1) - TreeKeySize);
    bytes[caption] = '#';
    for (int section : foreign) {
        const qsizetype key = sectionAt(section) + sectionSize(section) - TreeKeySize;
        bytes[key + 5] = char(bytes[key + 5] ^ 0x01);
    }
    for (int section = 1; section <= 3; ++section)
        writeU64(bytes, SectionsOffset + 24 * section + 16,
                 XXH3_64bits(bytes.constData() + sectionAt(section), std::size_t(sectionSize(section))));
    resealHeader(bytes);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    // Without the reader: the copy from the cache serves to build the trees again.
    const Run lone = run(m_loneQuery, {u"trees"_s}, home);
    QCOMPARE(lone.exitCode, 0);
    QCOMPARE(lone.out.contains("#****"), cachedTreeShown);
    if (!cachedTreeShown)
        QCOMPARE(lone.out, expected.out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), rewritten ? written : bytes);
}

void TestStartupCache::notAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << u"fifo"_s;
    QTest::newRow("folder") << u"folder"_s;
    QTest::newRow("symbolic link to /dev/zero") << u"zero"_s;
    // Even to a sound cache: what is read is the file at that name.
    QTest::newRow("symbolic link to a sound cache") << u"link"_s;
    QTest::newRow("sound cache grown past any cache of the file") << u"huge"_s;
}

void TestStartupCache::notAFile()
{
    // Whatever lies where the cache should be, a start neither waits on it
    // nor takes it: without the reader it fails at once; with it, the file
    // is read and the output is the file's.
    QFETCH(QString, kind);
    const Run expected = run(m_query, {u"tables"_s}, m_dir.filePath(u"empty"_s));
    QCOMPARE(expected.exitCode, 0);
    const QString sound = cacheFile(warmCache());
    QVERIFY(!sound.isEmpty());
    static int n = 0;
    const QString home = m_dir.filePath(u"odd%1"_s.arg(++n));
    QVERIFY(QDir().mkpath(home + u"/kelvane"_s));
    const QString path = home + u"/kelvane/"_s + QFileInfo(sound).fileName();
    const QByteArray name = QFile::encodeName(path);
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (kind == u"folder")
        QVERIFY(QDir().mkdir(path));
    else if (kind == u"zero")
        QCOMPARE(::symlink("/dev/zero", name.constData()), 0);
    else if (kind == u"link")
        QCOMPARE(::symlink(QFile::encodeName(sound).constData(), name.constData()), 0);
    else if (kind == u"huge") {
        QVERIFY(QFile::copy(sound, path));
        QVERIFY(QFile::resize(path, qint64(1) << 36)); // sparse: nothing written
    }

    for (const QString &program : {m_loneQuery, m_query}) {
        QElapsedTimer timer;
        timer.start();
        const Run start = run(program, {u"tables"_s}, home);
        QVERIFY2(timer.elapsed() < 30000, qPrintable(u"%1 ms"_s.arg(timer.elapsed())));
        if (program == m_loneQuery) {
            QCOMPARE(start.exitCode, 1);
        } else {
            QCOMPARE(start.exitCode, 0);
            QCOMPARE(start.out, expected.out);
        }
    }
}

namespace {

// The documents' codes in the file's order, as a query over the copy gives them.
QStringList documentCodes(const kelvane::Connection &connection)
{
    const auto rows = connection.run(u"SELECT CodeDoc FROM RTableprincip ORDER BY CodeDoc"_s, {});
    QStringList codes;
    for (int row = 0; row < rows->rowCount(); ++row)
        codes.append(rows->plainString(row, 0));
    return codes;
}

} // namespace

void TestStartupCache::cutWhileInUse_data()
{
    QTest::addColumn<QString>("cut"); // what happens to the cache once it was found sound
    QTest::newRow("cut to its header") << u"header"_s;
    QTest::newRow("cut in the middle of the columns") << u"columns"_s;
    QTest::newRow("emptied") << u"empty"_s;
    QTest::newRow("bytes changed in place") << u"changed"_s;
}

void TestStartupCache::cutWhileInUse()
{
    // Another process cuts the cache short (or rewrites it) after this one
    // found it sound and before it read the copy: the file is read instead,
    // with the same rows, and this process goes on.
    QFETCH(QString, cut);
    const QString home = warmCache();
    QVERIFY(!home.isEmpty());
    const QString file = cacheFile(home);
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home));
    const auto restore = qScopeGuard([&saved] { qputenv("XDG_CACHE_HOME", saved); });
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray header = f.read(HeaderHashOffset);
    f.close();
    const qint64 columnsAt = qint64(readU64(header, SectionsOffset + 24 * 4));
    const qint64 columnsSize = qint64(readU64(header, SectionsOffset + 24 * 4 + 8));
    QStringList codes;
    bool cached = false;
    {
        kelvane::Connection connection;
        connection.open(m_database);
        cached = connection.startupCache() != nullptr;
        if (cut == u"header")
            QVERIFY(QFile::resize(file, HeaderHashOffset + 8));
        else if (cut == u"columns")
            QVERIFY(QFile::resize(file, columnsAt + columnsSize / 2));
        else if (cut == u"empty")
            QVERIFY(QFile::resize(file, 0));
        else {
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(columnsAt + columnsSize / 2));
            QVERIFY(f.write(QByteArray(64, 'x')) == 64);
            f.close();
        }
        codes = documentCodes(connection);
        QCOMPARE(connection.startupCache(), nullptr); // the file was read after all
    }
    QStringList expected;
    {
        QVERIFY(QFile::remove(file));
        kelvane::Connection fromFile;
        fromFile.open(m_database);
        QCOMPARE(fromFile.startupCache(), nullptr);
        expected = documentCodes(fromFile);
    }
    QVERIFY(cached);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(codes, expected);
}

void TestStartupCache::cutByAnotherProcess()
{
    // A child puts the sound cache back and cuts it to its header, again
    // and again, while the program starts twenty times: every start ends
    // normally with the file's output.
    const Run expected = run(m_query, {u"trees"_s}, m_dir.filePath(u"empty"_s));
    QCOMPARE(expected.exitCode, 0);
    const QString home = warmCache();
    QVERIFY(!home.isEmpty());
    const QString file = cacheFile(home);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray sound = f.readAll();
    f.close();
    const QByteArray name = QFile::encodeName(file);
    const pid_t cutter = ::fork();
    QVERIFY(cutter >= 0);
    if (cutter == 0) {
        // Whole most of the time, so that a start finds it sound, then cut.
        for (;;) {
            const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0) {
                if (::pwrite(fd, sound.constData(), std::size_t(sound.size()), 0) < 0)
                    ::_exit(1);
                ::usleep(1000);
                if (::ftruncate(fd, HeaderHashOffset + 8) != 0)
                    ::_exit(1);
                ::close(fd);
            }
            ::usleep(300);
        }
    }
    QList<int> exits;
    int same = 0;
    for (int start = 0; start < 20; ++start) {
        const Run trees = run(m_query, {u"trees"_s}, home);
        exits.append(trees.exitCode);
        same += trees.out == expected.out ? 1 : 0;
    }
    ::kill(cutter, SIGKILL);
    int status = 0;
    ::waitpid(cutter, &status, 0);
    QCOMPARE(exits, QList<int>(20, 0));
    QCOMPARE(same, 20);
}

void TestStartupCache::writtenByFind()
{
    // find reads no tree: the cache it leaves has none, and serves the copy
    // to any command; the first start that builds the trees from it writes
    // them in.
    const Run expectedTables = run(m_query, {u"tables"_s}, m_dir.filePath(u"empty"_s));
    const Run expectedTrees = run(m_query, {u"trees"_s}, m_dir.filePath(u"empty"_s));
    QCOMPARE(expectedTables.exitCode, 0);
    QCOMPARE(expectedTrees.exitCode, 0);
    const QString home = m_dir.filePath(u"found"_s);
    QCOMPARE(run(m_query, {u"find"_s, u"béton"_s}, home).exitCode, 0);
    const QString file = cacheFile(home);
    QVERIFY(!file.isEmpty());
    const qint64 withoutTrees = QFileInfo(file).size();
    const Run tables = run(m_loneQuery, {u"tables"_s}, home);
    QCOMPARE(tables.exitCode, 0);
    QCOMPARE(tables.out, expectedTables.out);
    for (int start = 0; start < 2; ++start) {
        const Run trees = run(m_loneQuery, {u"trees"_s}, home);
        QCOMPARE(trees.exitCode, 0);
        QCOMPARE(trees.out, expectedTrees.out);
    }
    QVERIFY(QFileInfo(file).size() > withoutTrees);
}

QTEST_GUILESS_MAIN(TestStartupCache)
#include "tst_startupcache.moc"
