// SPDX-License-Identifier: GPL-3.0-or-later
// kelvane-query find end to end: a real reference database and real PDFs,
// the lines on stdout, the index in the cache folder the environment names.
#include "data/Connection.h"
#include "FixtureDatabase.h"
#include "fulltext/Document.h"
#include "fulltext/DocumentFile.h"
#include "TestPdf.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Result of one run: exitCode is -1 when the run timed out or did not exit normally, lines holds
// the non-empty lines of stdout, and err holds the trimmed stderr text.
struct Run {
    int exitCode = -1;
    QStringList lines;
    QString err;
};

// Runs "kelvane-query find", with the options before the search text, in workingDir. The cache is
// redirected through XDG_CACHE_HOME so the index lands in a folder the test owns. The program
// parameter lets a copy placed elsewhere be run instead of the one beside the test.
Run runFind(const QString &workingDir, const QString &cache, const QString &text, const QStringList &options = {},
            const QString &program = QCoreApplication::applicationDirPath() + u"/kelvane-query"_s)
{
    QProcess process;
    process.setWorkingDirectory(workingDir);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The index is then looked for under cache/kelvane/fulltext, as
    // indexStaysOutOfTheReferenceFolder checks.
    environment.insert(u"XDG_CACHE_HOME"_s, cache);
    process.setProcessEnvironment(environment);
    process.start(program, QStringList{u"find"_s} + options + QStringList{text});
    // A run still going after 60 seconds gives the default Run (exit code -1, no lines), so the
    // checks that follow fail instead of hanging.
    if (!process.waitForFinished(60000))
        return {};
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // A crash is reported as -1 so it can never pass for exit code 0. SkipEmptyParts drops the
    // empty piece after the final newline, so a find with no results gives an empty list.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            out.split(u'\n', Qt::SkipEmptyParts), QString::fromUtf8(process.readAllStandardError()).trimmed()};
}

// The documents' searched fields as the engine gives them as text, in the
// file's order.
QList<kelvane::fulltext::Document> documentsByQuery(sqlite3 *db)
{
    sqlite3_stmt *raw = nullptr;
    // The rows are read straight with SQL, in rowid order, to give the reference that
    // readDocuments is compared against.
    sqlite3_prepare_v2(db,
                       "SELECT CodeDoc, Réfdoc, IntituléDoc, ComplIntituleDoc, MotCles1, MotCles2, LienDoc "
                       "FROM RTableprincip ORDER BY rowid",
                       -1, &raw, nullptr);
    const kelvane::SqliteStatement statement(raw);
    const auto text = [raw](int column) {
        // sqlite3_column_text16 returns null for an SQL NULL, which becomes a null QString.
        // Otherwise the byte count halved is the number of UTF-16 code units, e.g. 10 bytes give 5
        // characters.
        const auto *data = static_cast<const char16_t *>(sqlite3_column_text16(raw, column));
        return data ? QString::fromUtf16(data, sqlite3_column_bytes16(raw, column) / 2) : QString();
    };
    QList<kelvane::fulltext::Document> documents;
    // One Document per row, its fields in the column order of the SELECT: code, reference, title,
    // complement, keywords1, keywords2, link.
    while (sqlite3_step(raw) == SQLITE_ROW)
        documents.append({text(0), text(1), text(2), text(3), text(4), text(5), text(6)});
    return documents;
}

} // namespace

// Most slots run the real binary against one fixture database and one shared cache.
// documentsAsTheEngineGivesThem and linkedFiles call the library functions directly instead.
class TestFindCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void find_data();
    void find();
    void indexStaysOutOfTheReferenceFolder();
    void documentsAsTheEngineGivesThem();
    void facets_data();
    void facets();
    void limit_data();
    void limit();
    void badLimit_data();
    void badLimit();
    void answersFromTheStartupCache();
    void linkedFiles_data();
    void linkedFiles();
    void linksToMissingFiles();

private:
    // Both are built once in initTestCase. Every later find reuses the same cache, so the index
    // built by the first run serves the ones after it.
    std::unique_ptr<testing::FixtureDatabase> m_database;
    QTemporaryDir m_cache;
};

void TestFindCommand::initTestCase()
{
    QVERIFY(m_cache.isValid());
    fixtures::Referentiel referentiel = testing::baseReferentiel();
    // C1's title holds a ';', which the expected lines show written as '.,' so each output field
    // keeps its place. C2 has no edition year, and C3 has nature 2 and year 2012. These feed the
    // facet rows.
    referentiel.documents = {
        testing::document(u"C1"_s, u"Béton; armé"_s, u"D1"_s, {{u"Réfdoc"_s, u"NF EN 206"_s}}),
        testing::document(u"C2"_s, u"Ciments courants"_s, u"D2"_s,
                          {{u"Réfdoc"_s, u"NF EN 197-1"_s}, {u"MotCles2"_s, u"liant"_s},
                           {u"AnnéeEdition"_s, QVariant()}}),
        testing::document(u"C3"_s, u"Granulats"_s, u"D3"_s,
                          {{u"Réfdoc"_s, u"XP P18-545"_s}, {u"NatureDoc"_s, u"2"_s}, {u"AnnéeEdition"_s, 2012}}),
    };
    m_database = std::make_unique<testing::FixtureDatabase>(referentiel);
    QVERIFY2(m_database->ok(), qPrintable(m_database->error()));
    const QDir folder(m_database->folder());
    QVERIFY(folder.mkdir(u"doc"_s));
    // C3's word "béton" is on its second page, so its lines carry page 2. In the extract the
    // page's newline shows as a space and its ';' as '.,'.
    QVERIFY(testing::writeTextPdf(folder.filePath(u"doc/C1.pdf"_s), {u"Classes d'exposition"_s}));
    QVERIFY(testing::writeTextPdf(folder.filePath(u"doc/C3.pdf"_s),
                                  {u"Sommaire"_s, u"Le béton\ndes granulats ; courants"_s}));
    // C2's file cannot be read. Every find with a non-empty text reports it on stderr, yet still
    // exits 0 with the other results.
    QVERIFY(testing::writeDamagedPdf(folder.filePath(u"doc/C2.pdf"_s)));
}

void TestFindCommand::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    // Each line reads code;reference;title;page;extract. Page and extract stay empty when only the
    // document's fields matched, as for C1 here, whose own PDF lacks the word.
    QTest::newRow("title, then text with extract")
        << u"beton"_s
        << QStringList{u"C1;NF EN 206;Béton., armé;;"_s, u"C3;XP P18-545;Granulats;2;Le béton des granulats ., courants"_s};
    QTest::newRow("keyword") << u"LIANT"_s << QStringList{u"C2;NF EN 197-1;Ciments courants;;"_s};
    QTest::newRow("title and text") << u"courants"_s
                                    << QStringList{u"C2;NF EN 197-1;Ciments courants;;"_s,
                                                   u"C3;XP P18-545;Granulats;2;Le béton des granulats ., courants"_s};
    // Only C1's PDF holds "exposition", so its line carries page 1 and that page's text.
    QTest::newRow("text only") << u"exposition"_s << QStringList{u"C1;NF EN 206;Béton., armé;1;Classes d'exposition"_s};
    // "bétons" finds "Béton", and "beton" in the first row finds it too: plural and accents do not
    // stop a match.
    QTest::newRow("plural, as in the window")
        << u"bétons"_s
        << QStringList{u"C1;NF EN 206;Béton., armé;;"_s, u"C3;XP P18-545;Granulats;2;Le béton des granulats ., courants"_s};
    // "nfen197" matches "NF EN 197-1" with its spaces and dash left out.
    QTest::newRow("reference without spaces") << u"nfen197"_s << QStringList{u"C2;NF EN 197-1;Ciments courants;;"_s};
    QTest::newRow("exclusion") << u"béton -granulats"_s << QStringList{u"C1;NF EN 206;Béton., armé;;"_s};
    QTest::newRow("phrase") << u"\"granulats courants\""_s
                            << QStringList{u"C3;XP P18-545;Granulats;2;Le béton des granulats ., courants"_s};
    QTest::newRow("nothing") << u"zinc"_s << QStringList{};
    // An empty text gives no lines, exit 0 and no word about the damaged file, which is why the
    // stderr check below is skipped for it.
    QTest::newRow("empty") << QString() << QStringList{};
}

void TestFindCommand::find()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    const Run run = runFind(m_database->folder(), m_cache.path(), text);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, lines);
    // The damaged file is reported, and the search goes on without it.
    if (!text.isEmpty())
        QVERIFY2(run.err.contains(u"1 fichier(s) PDF illisible(s)"_s), qPrintable(run.err));
}

// After a find, the reference folder holds only its database as a file (doc is a folder, not
// listed), while the cache folder holds exactly one .sqlite index.
void TestFindCommand::indexStaysOutOfTheReferenceFolder()
{
    QCOMPARE(runFind(m_database->folder(), m_cache.path(), u"granulats"_s).exitCode, 0);
    QStringList inside = QDir(m_database->folder()).entryList(QDir::Files);
    QCOMPARE(inside, QStringList{u"Referentiel.mdb"_s});
    QCOMPARE(QDir(m_cache.filePath(u"kelvane/fulltext"_s)).entryList({u"*.sqlite"_s}).size(), 1);
}

void TestFindCommand::documentsAsTheEngineGivesThem()
{
    // Nulls, empty texts, accents and quotes, in an order that is not the codes'.
    fixtures::Referentiel referentiel = testing::baseReferentiel();
    // Thirty documents whose codes run backwards from C29 to C0, so that file order differs from
    // code order. For example, i = 0 gives code C29 with an empty title, a Null Réfdoc (0 % 3 ==
    // 0), an empty complement (0 % 5 == 0), a Null MotCles1 and a Null LienDoc.
    for (int i = 0; i < 30; ++i) {
        referentiel.documents << testing::document(
            u"C%1"_s.arg(29 - i), i % 4 ? u"Intitulé « %1 »"_s.arg(i) : u""_s, u"D%1"_s.arg(i % 4 + 1),
            {{u"Réfdoc"_s, i % 3 ? QVariant(u"NF P %1"_s.arg(i)) : QVariant()},
             {u"ComplIntituleDoc"_s, i % 5 ? QVariant(u" — partie %1"_s.arg(i)) : QVariant(u""_s)},
             {u"MotCles1"_s, i % 2 ? QVariant(u"béton"_s) : QVariant()},
             {u"LienDoc"_s, i % 7 ? QVariant(u"doc %1.pdf"_s.arg(i)) : QVariant()}});
    }
    testing::FixtureDatabase database(referentiel);
    QVERIFY2(database.ok(), qPrintable(database.error()));
    kelvane::Connection connection;
    connection.open(u"Referentiel.mdb"_s);
    const QList<kelvane::fulltext::Document> read = kelvane::fulltext::readDocuments(connection.columns());
    const QList<kelvane::fulltext::Document> expected = documentsByQuery(connection.handle());
    QCOMPARE(read.size(), 30);
    QCOMPARE(read.size(), expected.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        const kelvane::fulltext::Document &a = read[i], &b = expected[i];
        for (const auto &[x, y] : {std::pair(a.code, b.code), std::pair(a.reference, b.reference),
                                   std::pair(a.title, b.title), std::pair(a.complement, b.complement),
                                   std::pair(a.keywords1, b.keywords1), std::pair(a.keywords2, b.keywords2),
                                   std::pair(a.link, b.link)}) {
            QCOMPARE(x, y);
            // QString's == treats null and empty as equal, so null-ness is compared on its own to
            // tell Null columns from empty texts.
            QCOMPARE(x.isNull(), y.isNull());
        }
    }
    // The quick search's own copy holds the same text (empty for Null).
    const kelvane::fulltext::DocumentList kept = kelvane::fulltext::readDocumentList(connection.columns());
    QCOMPARE(kept.size(), read.size());
    // Only text is compared here, since this copy stores Null as empty.
    for (qsizetype i = 0; i < read.size(); ++i) {
        const kelvane::fulltext::Document a = kept.at(i), &b = read[i];
        for (const auto &[x, y] : {std::pair(a.code, b.code), std::pair(a.reference, b.reference),
                                   std::pair(a.title, b.title), std::pair(a.complement, b.complement),
                                   std::pair(a.keywords1, b.keywords1), std::pair(a.keywords2, b.keywords2),
                                   std::pair(a.link, b.link)})
            QCOMPARE(x, y);
    }
}

// Facet lines follow the results as "# name\tvalue\tcount". In these rows Normalisation comes
// before Réglementation, 2010 before 2000, and an unknown year, written as an empty value, after
// every known one.
void TestFindCommand::facets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("two natures, two decades")
        << u"beton"_s
        << QStringList{u"C1;NF EN 206;Béton., armé;;"_s,
                       u"C3;XP P18-545;Granulats;2;Le béton des granulats ., courants"_s,
                       u"# nature\tNormalisation\t1"_s, u"# nature\tRéglementation\t1"_s, u"# decade\t2010\t1"_s,
                       u"# decade\t2000\t1"_s};
    QTest::newRow("a year unknown: empty value, last")
        << u"courants"_s
        << QStringList{u"C2;NF EN 197-1;Ciments courants;;"_s,
                       u"C3;XP P18-545;Granulats;2;Le béton des granulats ., courants"_s,
                       u"# nature\tNormalisation\t1"_s, u"# nature\tRéglementation\t1"_s, u"# decade\t2010\t1"_s,
                       u"# decade\t\t1"_s};
    QTest::newRow("one document") << u"liant"_s
                                  << QStringList{u"C2;NF EN 197-1;Ciments courants;;"_s,
                                                 u"# nature\tRéglementation\t1"_s, u"# decade\t\t1"_s};
    // With no document found, no facet line is written at all.
    QTest::newRow("nothing found: no facet") << u"zinc"_s << QStringList{};
}

void TestFindCommand::facets()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    const Run run = runFind(m_database->folder(), m_cache.path(), text, {u"--facets"_s});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, lines);
    // Only find takes the option.
    QProcess other;
    other.setWorkingDirectory(m_database->folder());
    // This run sets no cache folder, since it must stop at the arguments: --facets placed before
    // another command is a usage error, exit code 2.
    other.start(QCoreApplication::applicationDirPath() + u"/kelvane-query"_s, {u"--facets"_s, u"tables"_s});
    QVERIFY(other.waitForFinished(60000));
    QCOMPARE(other.exitCode(), 2);
}

void TestFindCommand::limit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("lines");

    const QString c1 = u"C1;NF EN 206;Béton., armé;;"_s;
    const QString c2 = u"C2;NF EN 197-1;Ciments courants;;"_s;
    const QString c3 = u"C3;XP P18-545;Granulats;2;Le béton des granulats ., courants"_s;
    // The limit is accepted both as "--limit N" and as "--limit=N". A limit above the number found
    // writes them all, and 0 writes none while still exiting 0.
    QTest::newRow("first of two") << u"beton"_s << QStringList{u"--limit"_s, u"1"_s} << QStringList{c1};
    QTest::newRow("first of two, found by its title")
        << u"courants"_s << QStringList{u"--limit"_s, u"1"_s} << QStringList{c2};
    QTest::newRow("every one, and more asked") << u"courants"_s << QStringList{u"--limit=5"_s} << QStringList{c2, c3};
    QTest::newRow("exactly as many") << u"beton"_s << QStringList{u"--limit"_s, u"2"_s} << QStringList{c1, c3};
    QTest::newRow("none") << u"beton"_s << QStringList{u"--limit"_s, u"0"_s} << QStringList{};
    // The facets count every document found, not only the lines written.
    QTest::newRow("facets of all")
        << u"beton"_s << QStringList{u"--facets"_s, u"--limit"_s, u"1"_s}
        << QStringList{c1, u"# nature\tNormalisation\t1"_s, u"# nature\tRéglementation\t1"_s,
                       u"# decade\t2010\t1"_s, u"# decade\t2000\t1"_s};
}

void TestFindCommand::limit()
{
    QFETCH(QString, text);
    QFETCH(QStringList, options);
    QFETCH(QStringList, lines);
    const Run run = runFind(m_database->folder(), m_cache.path(), text, options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, lines);
}

void TestFindCommand::badLimit_data()
{
    QTest::addColumn<QStringList>("args");
    // Each of these must exit 2 with nothing on stdout and the usage text on stderr: a negative
    // value, a word, a value beyond what a 32-bit int holds, a missing value after the text, and
    // the option given to a command other than find.
    QTest::newRow("negative") << QStringList{u"find"_s, u"--limit"_s, u"-1"_s, u"beton"_s};
    QTest::newRow("not a number") << QStringList{u"find"_s, u"--limit"_s, u"dix"_s, u"beton"_s};
    QTest::newRow("too large") << QStringList{u"find"_s, u"--limit"_s, u"99999999999"_s, u"beton"_s};
    QTest::newRow("without a value") << QStringList{u"find"_s, u"beton"_s, u"--limit"_s};
    QTest::newRow("another command") << QStringList{u"--limit"_s, u"3"_s, u"tables"_s};
}

void TestFindCommand::badLimit()
{
    QFETCH(QStringList, args);
    QProcess process;
    process.setWorkingDirectory(m_database->folder());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CACHE_HOME"_s, m_cache.path());
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationDirPath() + u"/kelvane-query"_s, args);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(u"usage : kelvane-query"_s));
}

void TestFindCommand::answersFromTheStartupCache()
{
    // A copy of the program with the text extractor beside it but not the
    // database reader: it can only answer from the start-up cache. The
    // first find of the real program, which read the file, leaves one.
    QTemporaryDir cache;
    QTemporaryDir lone;
    QVERIFY(cache.isValid() && lone.isValid());
    const QString bin = QCoreApplication::applicationDirPath();
    // Only these two programs are copied, so the copy lacks anything else that sits in the test's
    // folder.
    for (const QString &program : {u"kelvane-query"_s, u"kelvane-pdftext"_s})
        QVERIFY(QFile::copy(bin + u'/' + program, lone.filePath(program)));
    const QString loneQuery = lone.filePath(u"kelvane-query"_s);

    // A separate, fresh cache is used, so the copy first has nothing to answer from and exits 1.
    const Run before = runFind(m_database->folder(), cache.path(), u"beton"_s, {}, loneQuery);
    QCOMPARE(before.exitCode, 1); // nothing to answer from yet
    const Run first = runFind(m_database->folder(), cache.path(), u"beton"_s);
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.lines.size(), 2);
    // The real program's find leaves exactly one *.startup file directly under cache/kelvane.
    QCOMPARE(QDir(cache.filePath(u"kelvane"_s)).entryList({u"*.startup"_s}, QDir::Files).size(), 1);
    for (const QString &text : {u"beton"_s, u"exposition"_s, u"liant"_s}) {
        const Run fromFile = runFind(m_database->folder(), m_cache.path(), text);
        // The real program answers through the shared cache and the copy through its own. Their
        // lines must match for each text.
        const Run fromCache = runFind(m_database->folder(), cache.path(), text, {}, loneQuery);
        QVERIFY2(fromCache.exitCode == 0, qPrintable(fromCache.err));
        QCOMPARE(fromCache.lines, fromFile.lines);
    }
}

void TestFindCommand::linkedFiles_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("found");

    // Each link names a file under doc without ".pdf". Backslashes act as folder separators,
    // letter case must match, and a symbolic link counts only when its target is a regular file
    // inside doc.
    QTest::newRow("file in doc") << u"present"_s << true;
    QTest::newRow("backslashes, folder of doc") << u"sub\\deep"_s << true;
    QTest::newRow("no such file") << u"missing"_s << false;
    QTest::newRow("name differs by case only") << u"PRESENT"_s << false;
    QTest::newRow("link to a file inside doc") << u"inside"_s << true;
    QTest::newRow("link to a file outside doc") << u"outside"_s << false;
    QTest::newRow("link in a folder of doc to a file outside") << u"sub/away"_s << false;
    QTest::newRow("dangling link") << u"dangling"_s << false;
    QTest::newRow("folder") << u"folder"_s << false;
    QTest::newRow("FIFO") << u"fifo"_s << false;
    QTest::newRow("leaves doc") << u"../outside/real"_s << false;
}

void TestFindCommand::linkedFiles()
{
    // What the index update reads: only regular files whose real place is
    // inside doc, each with the size and date that tell it changed.
    QFETCH(QString, link);
    QFETCH(bool, found);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir folder(dir.path());
    // folder.pdf is made a directory, so the link "folder" names something that exists but is not
    // a regular file.
    QVERIFY(folder.mkpath(u"doc/sub"_s) && folder.mkpath(u"doc/folder.pdf"_s) && folder.mkpath(u"outside"_s));
    for (const QString &file : {u"doc/present.pdf"_s, u"doc/sub/deep.pdf"_s, u"doc/real.pdf"_s,
                                u"outside/real.pdf"_s}) {
        QFile f(folder.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Each file's content ends with its own path, so the files differ in size.
        f.write("%PDF-1.4 " + file.toUtf8());
    }
    QVERIFY(QFile::link(folder.filePath(u"doc/real.pdf"_s), folder.filePath(u"doc/inside.pdf"_s)));
    QVERIFY(QFile::link(folder.filePath(u"outside/real.pdf"_s), folder.filePath(u"doc/outside.pdf"_s)));
    QVERIFY(QFile::link(folder.filePath(u"outside/real.pdf"_s), folder.filePath(u"doc/sub/away.pdf"_s)));
    QVERIFY(QFile::link(folder.filePath(u"doc/gone.pdf"_s), folder.filePath(u"doc/dangling.pdf"_s)));
    QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(u"doc/fifo.pdf"_s)).constData(), 0600), 0);

    // Asked with other links around it, twice: each file once.
    const QList<kelvane::fulltext::LinkedFile> files = kelvane::fulltext::existingDocumentFiles(
        dir.path(), {u"missing"_s, link, u"nothing/here"_s, link, QString()});
    QCOMPARE(files.size(), found ? 1 : 0);
    if (!found)
        return;
    const QString path = kelvane::fulltext::documentFileOf(link);
    QCOMPARE(files.first().path, path);
    // QFileInfo follows symbolic links, so for "inside" the expected size and date are those of
    // doc/real.pdf.
    const QFileInfo info(folder.filePath(path));
    QCOMPARE(files.first().size, info.size());
    QCOMPARE(files.first().modified, info.lastModified().toMSecsSinceEpoch());
}

void TestFindCommand::linksToMissingFiles()
{
    // Most links name no file: their documents are still found by their
    // fields, the others by their text too.
    fixtures::Referentiel referentiel = testing::baseReferentiel();
    for (int i = 0; i < 40; ++i)
        referentiel.documents << testing::document(u"M%1"_s.arg(i, 2, 10, QChar(u'0')), u"Dalle %1"_s.arg(i),
                                                   u"D1"_s, {{u"LienDoc"_s, u"m%1"_s.arg(i, 2, 10, QChar(u'0'))}});
    testing::FixtureDatabase database(referentiel);
    QVERIFY2(database.ok(), qPrintable(database.error()));
    const QDir folder(database.folder());
    QVERIFY(folder.mkdir(u"doc"_s));
    QVERIFY(testing::writeTextPdf(folder.filePath(u"doc/m07.pdf"_s), {u"Plancher bas"_s}));
    QVERIFY(testing::writeTextPdf(folder.filePath(u"doc/m31.pdf"_s), {u"Sommaire"_s, u"Dalle sur plancher"_s}));
    // A fresh cache, so the index is built for these 40 documents and not taken from the shared
    // one.
    QTemporaryDir cache;
    const Run text = runFind(database.folder(), cache.path(), u"plancher"_s);
    QVERIFY2(text.exitCode == 0, qPrintable(text.err));
    QCOMPARE(text.lines, (QStringList{u"M07;;Dalle 7;1;Plancher bas"_s, u"M31;;Dalle 31;2;Dalle sur plancher"_s}));
    // The expected lines show "3" matching the words 3 and 30 to 39 but not 13 or 23. M31 still
    // carries its page and extract there.
    const Run fields = runFind(database.folder(), cache.path(), u"dalle 3"_s);
    QCOMPARE(fields.exitCode, 0);
    QCOMPARE(fields.lines,
             (QStringList{u"M03;;Dalle 3;;"_s, u"M30;;Dalle 30;;"_s, u"M31;;Dalle 31;2;Dalle sur plancher"_s,
                          u"M32;;Dalle 32;;"_s, u"M33;;Dalle 33;;"_s, u"M34;;Dalle 34;;"_s, u"M35;;Dalle 35;;"_s,
                          u"M36;;Dalle 36;;"_s, u"M37;;Dalle 37;;"_s, u"M38;;Dalle 38;;"_s, u"M39;;Dalle 39;;"_s}));
}

QTEST_MAIN(TestFindCommand)
#include "tst_findcommand.moc"
