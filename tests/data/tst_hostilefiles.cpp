// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile database files: special files under the database's name, files
// that load but lack what the program needs, and a reader that must not be
// able to reach anything but the file it was given.
#include "data/DatabaseError.h"
#include "data/DataModule.h"
#include "data/MdbImport.h"
#include "FixtureDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

const QString DatabaseName = u"Referentiel.mdb"_s;

// Makes the special file of the given kind under name in dir.
bool makeSpecial(const QString &kind, const QDir &dir, const QString &name)
{
    const QByteArray path = QFile::encodeName(dir.filePath(name));
    if (kind == u"fifo"_s)
        return ::mkfifo(path.constData(), 0600) == 0;
    if (kind == u"directory"_s)
        return dir.mkdir(name);
    if (kind == u"device"_s)
        return QFile::link(u"/dev/zero"_s, dir.filePath(name));
    if (kind == u"link loop"_s)
        return QFile::link(dir.filePath(u"boucle"_s), dir.filePath(name))
            && QFile::link(dir.filePath(name), dir.filePath(u"boucle"_s));
    if (kind == u"socket"_s) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (fd < 0 || std::size_t(path.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        // The socket file stays after the descriptor is closed.
        const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    }
    return false;
}

// A database like the reference but with one table changed by edit.
bool writeEdited(const QString &path, const std::function<void(QList<jet4::Table> &)> &edit, QString *error)
{
    auto ref = testing::baseReferentiel();
    ref.documents = {testing::document(u"A"_s, u"Loi"_s, u"D1"_s)};
    QList<jet4::Table> tables = fixtures::tables(ref, error);
    if (tables.isEmpty())
        return false;
    edit(tables);
    return jet4::writeDatabase(path, tables, error);
}

jet4::Table &tableNamed(QList<jet4::Table> &tables, const QString &name)
{
    return *std::find_if(tables.begin(), tables.end(), [&](const jet4::Table &t) { return t.name == name; });
}

qsizetype columnIndex(const jet4::Table &table, const QString &name)
{
    for (qsizetype c = 0; c < table.columns.size(); ++c) {
        if (table.columns[c].name == name)
            return c;
    }
    return -1;
}

struct QueryRun {
    bool finished = false;
    int exitCode = -1;
    QString errors;
};

// kelvane-query in folder; a hang is a failure, not a wait without end.
QueryRun runQuery(const QString &folder, const QStringList &arguments)
{
    QProcess tool;
    tool.setWorkingDirectory(folder);
    tool.start(QCoreApplication::applicationDirPath() + u"/kelvane-query"_s, arguments);
    QueryRun run;
    run.finished = tool.waitForFinished(60000);
    if (!run.finished) {
        tool.kill();
        tool.waitForFinished();
        return run;
    }
    run.exitCode = tool.exitCode();
    run.errors = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

} // namespace

class TestHostileFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void specialFiles_data();
    void specialFiles();
    void damagedButLoadable_data();
    void damagedButLoadable();
    void readerCannotOpenFiles();
};

void TestHostileFiles::specialFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected"); // a part of the French message
    const QString notJet4 = u"n'est pas une base de données Access 2000-2003 (Jet 4)"_s;
    QTest::newRow("fifo") << u"fifo"_s << notJet4 + u" : c'est un tube nommé (FIFO)"_s;
    QTest::newRow("directory") << u"directory"_s << notJet4 + u" : c'est un dossier"_s;
    QTest::newRow("character device") << u"device"_s << notJet4 + u" : c'est un périphérique"_s;
    QTest::newRow("socket") << u"socket"_s << notJet4 + u" : c'est une socket"_s;
    QTest::newRow("symbolic link loop") << u"link loop"_s << u"ses liens symboliques forment une boucle"_s;
}

// Each is refused at once, by the import, by the data module the program
// creates at start-up, and by kelvane-query, which must end (a FIFO used to
// block them all forever).
void TestHostileFiles::specialFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeSpecial(kind, QDir(dir.path()), DatabaseName));
    const QString path = dir.filePath(DatabaseName);

    const ImportResult imported = importJet4File(path);
    QVERIFY(!imported.ok());
    QVERIFY2(imported.error.startsWith(u"Le fichier « %1 » "_s.arg(path)), qPrintable(imported.error));
    QVERIFY2(imported.error.contains(expected), qPrintable(imported.error));

    TdmR module;
    try {
        module.create(path);
        QFAIL("the data module was created");
    } catch (const DatabaseError &e) {
        QVERIFY2(e.text().contains(expected), qPrintable(e.text()));
    }

    const QueryRun run = runQuery(dir.path(), {u"tables"_s});
    QVERIFY2(run.finished, "kelvane-query did not end");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.startsWith(u"Le fichier « Referentiel.mdb » "_s), qPrintable(run.errors));
    QVERIFY2(run.errors.contains(expected), qPrintable(run.errors));
}

void TestHostileFiles::damagedButLoadable_data()
{
    using Edit = std::function<void(QList<jet4::Table> &)>;
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("expected");
    const auto renameColumn = [](const QString &table, const QString &from, const QString &to) {
        return Edit([=](QList<jet4::Table> &tables) {
            jet4::Table &t = tableNamed(tables, table);
            t.columns[columnIndex(t, from)].name = to;
        });
    };
    QTest::newRow("damaged flag name")
        << renameColumn(u"RTableprincip"_s, u"PrNLyantHydraulique"_s, u"PrNLyantHydrauliqe"_s)
        << u"La colonne « RTableprincip.PrNLyantHydraulique » est absente de la base"_s;
    QTest::newRow("damaged lookup column")
        << renameColumn(u"RTypeDoc"_s, u"codeTypeDoc"_s, u"codeTypeDoX"_s)
        << u"La colonne « RTypeDoc.codeTypeDoc » est absente de la base"_s;
    QTest::newRow("damaged table name")
        << Edit([](QList<jet4::Table> &tables) { tableNamed(tables, u"RNomChamps"_s).name = u"RNomChampz"_s; })
        << u"La table « RNomChamps » est absente de la base"_s;
    QTest::newRow("flag that is not yes/no")
        << Edit([](QList<jet4::Table> &tables) {
               jet4::Table &t = tableNamed(tables, u"RTableprincip"_s);
               const qsizetype c = columnIndex(t, u"PrSol"_s);
               t.columns[c].type = jet4::ColumnType::Text;
               t.columns[c].maxLength = 5;
               for (jet4::Row &row : t.rows)
                   row[c] = QVariant();
           })
        << u"La colonne « RTableprincip.PrSol » de la base « Referentiel.mdb » n'a pas le type attendu "
           "(texte au lieu de oui/non)"_s;
    // A number where a flag is expected, holding true as Access converts it
    // (-1), so that a program reading numbers as flags would find a
    // plausible value.
    const auto numericFlag = [](const QString &column, jet4::ColumnType type) {
        return Edit([=](QList<jet4::Table> &tables) {
            jet4::Table &t = tableNamed(tables, u"RTableprincip"_s);
            const qsizetype c = columnIndex(t, column);
            t.columns[c].type = type;
            for (jet4::Row &row : t.rows)
                row[c] = -1;
        });
    };
    // The reader does not read these kinds: the message says so.
    const auto unreadable = [](const QString &column) {
        return u"La colonne « RTableprincip.%1 » de la base « Referentiel.mdb » n'a pas le type attendu "
               "(type illisible au lieu de oui/non)"_s.arg(column);
    };
    QTest::newRow("flag that is a double")
        << numericFlag(u"PrSol"_s, jet4::ColumnType::Double) << unreadable(u"PrSol"_s);
    QTest::newRow("flag that is a currency")
        << numericFlag(u"PrSol"_s, jet4::ColumnType::Currency) << unreadable(u"PrSol"_s);
    // One that chooses documents without being shown.
    QTest::newRow("hidden flag that is a currency")
        << numericFlag(u"fiches"_s, jet4::ColumnType::Currency) << unreadable(u"fiches"_s);
}

// A file whose definitions were damaged still loads; what the program needs
// is checked before any query names it, and the message says what is missing.
void TestHostileFiles::damagedButLoadable()
{
    QFETCH(std::function<void(QList<jet4::Table> &)>, edit);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QString error;
    QVERIFY2(writeEdited(dir.filePath(DatabaseName), edit, &error), qPrintable(error));
    QVERIFY2(importJet4File(dir.filePath(DatabaseName)).ok(), "the file no longer loads");

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QString text;
    try {
        TdmR module;
        module.create();
    } catch (const DatabaseError &e) {
        text = e.text();
    }
    QDir::setCurrent(previous);
    QVERIFY2(text.contains(expected), qPrintable(text));

    for (const QStringList &arguments : {QStringList{u"trees"_s}, QStringList{u"rubric"_s, u"PrSol"_s}}) {
        const QueryRun run = runQuery(dir.path(), arguments);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(expected), qPrintable(run.errors));
        QVERIFY2(!run.errors.contains(u"no such"_s), qPrintable(run.errors));
    }
}

// Once the file is open, the reader runs under a system-call filter: it can
// no longer open a file, even one it could read before. Its test build
// tries, on the same code as the installed one.
void TestHostileFiles::readerCannotOpenFiles()
{
    QTemporaryDir dir;
    QString error;
    const QString database = dir.filePath(DatabaseName);
    QVERIFY2(writeEdited(database, [](QList<jet4::Table> &) {}, &error), qPrintable(error));
    const QString other = dir.filePath(u"autre.txt"_s);
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QProcess reader;
    reader.start(QStringLiteral(KELVANE_MDBREADER_PROBE), {database, u"--probe-open="_s + other});
    QVERIFY(reader.waitForFinished(60000));
    const QString answer = QString::fromUtf8(reader.readAllStandardOutput());
    QVERIFY2(answer.startsWith(u"KELVANE-MDB 3 ERR internal ouverture refusée"_s), qPrintable(answer));
    QVERIFY2(answer.contains(QString::fromLocal8Bit(std::strerror(EPERM))), qPrintable(answer));

    // The installed reader does not know the option.
    QProcess installed;
    installed.start(readerExecutablePath(), {database, u"--probe-open="_s + other});
    QVERIFY(installed.waitForFinished(60000));
    const QString refusal = QString::fromUtf8(installed.readAllStandardOutput());
    QVERIFY2(refusal.startsWith(u"KELVANE-MDB 3 ERR internal option inconnue"_s), qPrintable(refusal));
}

QTEST_GUILESS_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
