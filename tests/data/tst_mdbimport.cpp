// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/MdbImport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <memory>

#include <unistd.h>

#include <signal.h>
#include <sys/types.h>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

const QString accessDir = QStringLiteral(KELVANE_SOURCE_DIR "/tests/fixtures/access");
const QString damagedDir = QStringLiteral(KELVANE_SOURCE_DIR "/tests/fixtures/damaged");
const QString regressionDir = QStringLiteral(KELVANE_SOURCE_DIR "/tests/data/regressions");

ImportLimits shortLimits()
{
    ImportLimits limits;
    limits.timeoutMs = 10000;
    limits.memoryBytes = qint64(512) * 1024 * 1024;
    return limits;
}

SqliteStatement prepare(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
        qFatal("%s: %s", utf8.constData(), sqlite3_errmsg(db));
    return SqliteStatement(stmt);
}

QString quoted(const QString &identifier)
{
    return u'"' + QString(identifier).replace(u'"', u"\"\""_s) + u'"';
}

QString columnText(sqlite3_stmt *stmt, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                             sqlite3_column_bytes(stmt, i));
}

// The value of one cell as the expected JSON writes it.
QJsonValue cellAsJson(sqlite3_stmt *stmt, int i, const QString &kind)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_NULL:
        return QJsonValue::Null;
    case SQLITE_INTEGER:
        if (kind == u"boolean")
            return sqlite3_column_int64(stmt, i) != 0;
        return double(sqlite3_column_int64(stmt, i));
    case SQLITE_TEXT:
        return columnText(stmt, i);
    default:
        return u"<unexpected storage class %1>"_s.arg(sqlite3_column_type(stmt, i));
    }
}

QStringList fixtureFiles(const QString &dir)
{
    return QDir(dir).entryList({u"*.mdb"_s}, QDir::Files, QDir::Name);
}

// A "file" column with one row per file; without files, a single row that
// fails, so that missing fixtures cannot pass for nothing to test.
void addFileRows(const QString &dir, const QStringList &files)
{
    QTest::addColumn<QString>("file");
    if (files.isEmpty())
        QTest::newRow(qPrintable(u"no files in "_s + dir)) << QString();
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << file;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The import survives a crash of the reader, but the reader is meant to
// answer a damaged file itself; in a sanitizer build a finding ends it so.
bool readerCrashed(const ImportResult &imported)
{
    return imported.error.contains(u"le lecteur s'est arrêté brutalement"_s);
}

} // namespace

class TestMdbImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accessFixtures_data();
    void accessFixtures();
    void nothingWrittenBesideTheFile();
    void damagedFixtures_data();
    void damagedFixtures();
    void timeLimitStopsTheReader_data();
    void timeLimitStopsTheReader();
    void readerFailures_data();
    void readerFailures();
    void badInputs_data();
    void badInputs();
    void regressions_data();
    void regressions();
    void columnsMemoryBounded();
};

void TestMdbImport::accessFixtures_data()
{
    // From the expected results, so that a database missing beside one fails.
    QStringList files = QDir(accessDir).entryList({u"*.expected.json"_s}, QDir::Files, QDir::Name);
    files.replaceInStrings(u".expected.json"_s, u".mdb"_s);
    addFileRows(accessDir, files);
}

void TestMdbImport::accessFixtures()
{
    QFETCH(QString, file);
    QVERIFY(!file.isEmpty());
    const QString name = QFileInfo(file).completeBaseName();
    const ImportResult imported = importJet4File(accessDir + u'/' + name + u".mdb"_s, shortLimits());
    QVERIFY2(imported.ok(), qPrintable(imported.error));
    fillTables(imported);
    sqlite3 *db = imported.db.get();

    const QJsonObject expected =
        QJsonDocument::fromJson(readFile(accessDir + u'/' + name + u".expected.json"_s)).object();
    const QJsonArray tables = expected.value(u"tables").toArray();
    QVERIFY(!tables.isEmpty());

    QStringList expectedNames;
    for (const QJsonValue &table : tables)
        expectedNames << table[u"name"].toString();
    QStringList names;
    auto list = prepare(db, u"SELECT name FROM sqlite_master WHERE type = 'table'"_s);
    while (sqlite3_step(list.get()) == SQLITE_ROW)
        names << columnText(list.get(), 0);
    names.sort();
    expectedNames.sort();
    QCOMPARE(names, expectedNames);

    for (const QJsonValue &tableValue : tables) {
        const QJsonObject table = tableValue.toObject();
        const QString tableName = table[u"name"].toString();
        const QJsonArray columns = table[u"columns"].toArray();

        QStringList kinds;
        auto info = prepare(db, u"PRAGMA table_info(%1)"_s.arg(quoted(tableName)));
        for (const QJsonValue &column : columns) {
            QCOMPARE(sqlite3_step(info.get()), SQLITE_ROW);
            QCOMPARE(columnText(info.get(), 1), column[u"name"].toString());
            QCOMPARE(columnText(info.get(), 2).toLower(), column[u"type"].toString());
            kinds << column[u"type"].toString();
        }
        QCOMPARE(sqlite3_step(info.get()), SQLITE_DONE);

        const QJsonArray rows = table[u"rows"].toArray();
        auto select = prepare(db, u"SELECT * FROM %1 ORDER BY rowid"_s.arg(quoted(tableName)));
        qsizetype rowIndex = 0;
        while (sqlite3_step(select.get()) == SQLITE_ROW) {
            QVERIFY2(rowIndex < rows.size(), qPrintable(u"%1: more rows than expected"_s.arg(tableName)));
            const QJsonArray row = rows[rowIndex].toArray();
            for (int i = 0; i < kinds.size(); ++i) {
                const QJsonValue got = cellAsJson(select.get(), i, kinds[i]);
                const QJsonValue want = row[i];
                QVERIFY2(got == want, qPrintable(u"%1 row %2 column %3: got %4, want %5"_s.arg(
                                          tableName, QString::number(rowIndex), QString::number(i),
                                          QString::fromUtf8(QJsonDocument(QJsonArray{got}).toJson(QJsonDocument::Compact)),
                                          QString::fromUtf8(QJsonDocument(QJsonArray{want}).toJson(QJsonDocument::Compact)))));
            }
            ++rowIndex;
        }
        QCOMPARE(rowIndex, rows.size());
    }
}

void TestMdbImport::nothingWrittenBesideTheFile()
{
    const QString source = accessDir + u"/delTestV2000.mdb"_s;
    QVERIFY2(QFile::exists(source), qPrintable(source));
    QTemporaryDir dir;
    const QString copy = dir.filePath(u"Referentiel.mdb"_s);
    QVERIFY(QFile::copy(source, copy));
    QFile::setPermissions(copy, QFileDevice::ReadOwner);
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY(importJet4File(copy, shortLimits()).ok());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void TestMdbImport::damagedFixtures_data()
{
    addFileRows(damagedDir, fixtureFiles(damagedDir));
}

void TestMdbImport::damagedFixtures()
{
    QFETCH(QString, file);
    QVERIFY(!file.isEmpty());
    const ImportResult imported = importJet4File(damagedDir + u'/' + file, shortLimits());
    QVERIFY(!imported.ok());
    QVERIFY2(imported.error.contains(u"« %1/%2 » est endommagé"_s.arg(damagedDir, file)), qPrintable(imported.error));
    QVERIFY2(!readerCrashed(imported), qPrintable(imported.error));
}

void TestMdbImport::timeLimitStopsTheReader_data()
{
    QTest::addColumn<QByteArray>("behaviour"); // what the stalling reader does (see StallingReader.cpp)
    QTest::newRow("says nothing") << QByteArray("silent");
    QTest::newRow("stops in the middle of its answer") << QByteArray("partial");
    QTest::newRow("answers but does not exit") << QByteArray("lingers");
    QTest::newRow("sends its answer a byte at a time") << QByteArray("trickles");
}

// A reader that never finishes is stopped at the limit at whatever step it
// stalls, by a kill (it ignores SIGTERM), and is left neither running nor as
// a zombie. The limit is the one asked for, not the default one of 60 s.
void TestMdbImport::timeLimitStopsTheReader()
{
    QFETCH(QByteArray, behaviour);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Referentiel.mdb"_s);
    writeFile(path, behaviour);
    ImportLimits limits = shortLimits();
    limits.timeoutMs = 1000;
    QElapsedTimer elapsed;
    elapsed.start();
    const ImportResult imported = importJet4File(path, limits, QStringLiteral(KELVANE_STALLING_READER));
    QVERIFY2(elapsed.elapsed() < 8000, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY(!imported.ok());
    QVERIFY2(imported.error.startsWith(u"La lecture du fichier « %1 » a dépassé le temps permis (1 s)"_s.arg(path)),
             qPrintable(imported.error));

    bool ok = false;
    const pid_t pid = pid_t(readFile(path + u".pid"_s).trimmed().toLong(&ok));
    QVERIFY2(ok && pid > 0, "the stalling reader did not write its process id");
    // A zombie still answers kill(pid, 0): only a reaped process is gone.
    errno = 0;
    QCOMPARE(::kill(pid, 0), -1);
    QCOMPARE(errno, ESRCH);
}

void TestMdbImport::readerFailures_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("behaviour"); // what the stand-in does (see StallingReader.cpp)
    QTest::addColumn<QString>("expected");     // what the French error says

    const QString standIn = QStringLiteral(KELVANE_STALLING_READER);
    QTest::newRow("reader missing") << standIn + u"-missing"_s << QByteArray("silent")
                                    << u"le programme de lecture « %1-missing » n'a pas pu être lancé"_s.arg(standIn);
    QTest::newRow("reader crashes") << standIn << QByteArray("crashes")
                                    << u"est endommagé ou tronqué (le lecteur s'est arrêté brutalement)"_s;
    QTest::newRow("reader quits without a word")
        << standIn << QByteArray("quits") << u"est endommagé ou tronqué (réponse incomplète du lecteur)"_s;
}

// However the reader ends, the import says so in its own words, and at once.
void TestMdbImport::readerFailures()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, behaviour);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Referentiel.mdb"_s);
    writeFile(path, behaviour);
    QElapsedTimer elapsed;
    elapsed.start();
    const ImportResult imported = importJet4File(path, shortLimits(), program);
    QVERIFY2(elapsed.elapsed() < 8000, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY(!imported.ok());
    QVERIFY2(imported.error.contains(u"« %1 »"_s.arg(path)), qPrintable(imported.error));
    QVERIFY2(imported.error.contains(expected), qPrintable(imported.error));
}

void TestMdbImport::badInputs_data()
{
    QTest::addColumn<QByteArray>("content");   // file content; null: no file at all
    QTest::addColumn<QString>("expectedError"); // a part of the French error

    const QString missing = u"est introuvable dans le dossier courant"_s;
    const QString notJet4 = u"n'est pas une base de données Access 2000-2003 (Jet 4)"_s;
    const QString damagedFile = u"est endommagé ou tronqué"_s;

    QByteArray randomBytes(8192, Qt::Uninitialized);
    QRandomGenerator generator(20240611);
    for (char &c : randomBytes)
        c = char(generator.bounded(256));

    const QByteArray original = readFile(accessDir + u"/testV2000.mdb"_s);
    QByteArray jet4Header(4096, '\0');
    jet4Header.replace(4, 15, "Standard Jet DB");
    jet4Header[0x14] = 1;
    QByteArray jet3 = jet4Header;
    jet3[0x14] = 0;
    QByteArray ace = jet4Header;
    ace.replace(4, 15, "Standard ACE DB");
    ace[0x14] = 2;

    QTest::newRow("missing file") << QByteArray() << missing;
    QTest::newRow("empty file") << QByteArray("") << notJet4;
    QTest::newRow("text file") << QByteArray("Nom;Prénom\nDupont;Jean\n").repeated(300) << notJet4;
    QTest::newRow("random bytes") << randomBytes << notJet4;
    QTest::newRow("Jet 3 header") << jet3 + QByteArray(8192, '\0') << notJet4;
    QTest::newRow("ACE header") << ace + QByteArray(8192, '\0') << notJet4;
    QTest::newRow("zeroed Jet 4 header only") << jet4Header << damagedFile;
    QTest::newRow("page 0 only") << original.left(4096) << damagedFile;
    QTest::newRow("header bytes only") << original.left(100) << damagedFile;
    QTest::newRow("5 pages") << original.left(5 * 4096) << damagedFile;
    QTest::newRow("5 pages and a bit") << original.left(5 * 4096 + 1000) << damagedFile;
    QTest::newRow("60 pages") << original.left(60 * 4096) << damagedFile;
    QTest::newRow("half the pages") << original.left(original.size() / 8192 * 4096) << damagedFile;
    QTest::newRow("one byte short") << original.left(original.size() - 1) << damagedFile;
}

void TestMdbImport::badInputs()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expectedError);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = u"Referentiel.mdb"_s;
    if (!content.isNull())
        writeFile(dir.filePath(name), content);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const ImportResult imported = importJet4File(name, shortLimits());
    QDir::setCurrent(previous);

    QVERIFY(!imported.ok());
    QVERIFY2(imported.error.startsWith(u"Le fichier « Referentiel.mdb » "_s), qPrintable(imported.error));
    QVERIFY2(imported.error.contains(expectedError), qPrintable(imported.error));
}

void TestMdbImport::regressions_data()
{
    // Every file of the folder but its README, whatever its name: a find is
    // kept by dropping it there.
    QStringList files = QDir(regressionDir).entryList(QDir::Files, QDir::Name);
    files.removeAll(u"README.md"_s);
    addFileRows(regressionDir, files);
}

// Inputs the fuzzer once found to crash or hang the import: each must now
// give a clean result, read or refused, and never run out of time.
void TestMdbImport::regressions()
{
    QFETCH(QString, file);
    QVERIFY(!file.isEmpty());
    const QString path = regressionDir + u'/' + file;
    const ImportResult imported = importJet4File(path, shortLimits());
    if (imported.ok())
        return;
    QVERIFY2(imported.error.contains(u"« %1 »"_s.arg(path)), qPrintable(imported.error));
    QVERIFY2(!imported.error.contains(u"temps permis"_s), qPrintable(imported.error));
    QVERIFY2(!readerCrashed(imported), qPrintable(imported.error));
}

// The reader's columns come back in a memory file: whatever the reader
// does, it holds no more than allowed, and nothing changes it once read.
void TestMdbImport::columnsMemoryBounded()
{
    constexpr qint64 Max = 3 * 4096;
    const std::unique_ptr<platform::MemoryFile> file = platform::MemoryFile::create("test-columns", Max);
    QVERIFY(file);
    const int fd = file->fd();
    const QByteArray bytes = "KLVCOLS1 and what follows";
    QCOMPARE(::pwrite(fd, bytes.constData(), std::size_t(bytes.size()), 0), ssize_t(bytes.size()));
    QCOMPARE(::pwrite(fd, "x", 1, Max), ssize_t(-1)); // no growing
    QCOMPARE(::ftruncate(fd, 4096), -1);              // no shrinking
    QVERIFY(!file->map(Max + 1));
    QVERIFY(!file->map(0));
    QVERIFY(file->map(bytes.size()));
    QCOMPARE(file->bytes(), QByteArrayView(bytes));
    QCOMPARE(::pwrite(fd, "X", 1, 0), ssize_t(-1)); // sealed once read
    QCOMPARE(file->bytes(), QByteArrayView(bytes));
    QVERIFY(!file->map(bytes.size())); // once
}

QTEST_GUILESS_MAIN(TestMdbImport)
#include "tst_mdbimport.moc"
