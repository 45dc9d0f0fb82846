// SPDX-License-Identifier: GPL-3.0-or-later
// kelvane-query as a process, its standard output being what a user may
// give it: a full disk, a file at its size limit, a pipe nobody reads any
// more, or -o naming a device, a pipe or a folder. A cut output must never
// pass for a whole one, and nothing but a regular file is ever replaced.
#include "FixtureDatabase.h"
#include "TestPdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Where the child's standard output goes.
enum class Sink {
    File,       // a regular file, no limit
    AppendFile, // a regular file holding a line, opened for appending as ">>" does
    DiskFull,   // /dev/full: every write fails with ENOSPC
    SizeLimit,  // a regular file and RLIMIT_FSIZE of 64 bytes, SIGXFSZ ignored: EFBIG
    ClosedPipe, // a pipe whose reading end is closed, SIGPIPE ignored: EPIPE
    Pipe,       // a pipe the test reads
};

struct Run {
    int exitCode = -1; // -1: killed, or not ended in time
    QByteArray out;
    QString err;
};

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs kelvane-query in folder with the given standard input, its output
// into sink, the cache in cacheHome. Started by hand rather than by
// QProcess: the limits and the signals ignored are set in the child.
Run runQuery(const QStringList &arguments, const QByteArray &input, Sink sink, const QString &folder,
             const QString &cacheHome)
{
    QTemporaryDir scratch;
    const QString inPath = scratch.filePath(u"in"_s), outPath = scratch.filePath(u"out"_s);
    {
        QFile in(inPath);
        if (!in.open(QIODevice::WriteOnly) || in.write(input) != input.size())
            return {};
    }
    const QByteArray tool = QFile::encodeName(QCoreApplication::applicationDirPath() + u"/kelvane-query"_s);
    std::vector<QByteArray> args{tool};
    for (const QString &a : arguments)
        args.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    QByteArray cache = "XDG_CACHE_HOME=" + QFile::encodeName(cacheHome);
    QByteArray path = "PATH=/usr/bin:/bin";
    QByteArray locale = "LC_ALL=C.UTF-8";
    char *envp[] = {cache.data(), path.data(), locale.data(), nullptr};

    const int inFd = ::open(QFile::encodeName(inPath).constData(), O_RDONLY | O_CLOEXEC);
    // Errors through a pipe: a file would be cut by the size limit too.
    int errPipe[2] = {-1, -1};
    if (::pipe2(errPipe, O_CLOEXEC) != 0)
        return {};
    const int errFd = errPipe[1];
    int outFd = -1;
    int pipeFds[2] = {-1, -1};
    switch (sink) {
    case Sink::File:
    case Sink::SizeLimit:
        outFd = ::open(QFile::encodeName(outPath).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        break;
    case Sink::AppendFile:
        outFd = ::open(QFile::encodeName(outPath).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (outFd >= 0 && ::write(outFd, "avant\r\n", 7) != 7)
            return {};
        break;
    case Sink::DiskFull:
        outFd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        break;
    case Sink::ClosedPipe:
    case Sink::Pipe:
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            return {};
        outFd = pipeFds[1];
        if (sink == Sink::ClosedPipe) {
            ::close(pipeFds[0]);
            pipeFds[0] = -1;
        }
        break;
    }
    if (inFd < 0 || errFd < 0 || outFd < 0)
        return {};
    const QByteArray dir = QFile::encodeName(folder);

    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        if (::dup2(inFd, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0 || ::chdir(dir.constData()) != 0)
            ::_exit(126);
        ::signal(SIGPIPE, sink == Sink::ClosedPipe ? SIG_IGN : SIG_DFL);
        if (sink == Sink::SizeLimit) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{64, 64};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execve(argv[0], argv.data(), envp);
        ::_exit(127);
    }
    ::close(inFd);
    ::close(errFd);
    ::close(outFd);
    Run run;
    if (pipeFds[0] >= 0) {
        char buffer[65536];
        ssize_t got;
        while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
            run.out.append(buffer, got > 0 ? got : 0);
        ::close(pipeFds[0]);
    }
    QByteArray err;
    {
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(errPipe[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
            err.append(buffer, got > 0 ? got : 0);
        ::close(errPipe[0]);
    }
    int status = 0;
    QDeadlineTimer deadline(60000);
    pid_t done;
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && !deadline.hasExpired())
        QThread::msleep(10);
    if (done == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return {};
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (sink == Sink::File || sink == Sink::AppendFile || sink == Sink::SizeLimit)
        run.out = fileContents(outPath);
    run.err = QString::fromUtf8(err);
    return run;
}

bool isCharacterDevice(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISCHR(status.st_mode);
}

QStringList logFiles(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = it.next();
        if (name.endsWith(u"-wal"_s) || name.endsWith(u"-shm"_s) || name.endsWith(u"-journal"_s))
            found << name;
    }
    return found;
}

const QByteArray FindAll = "\tIntituléDoc\tGuide\n";

} // namespace

class TestQueryOutput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void failedWrite_data();
    void failedWrite();
    void failedExport_data();
    void failedExport();
    void exportIntoPipes_data();
    void exportIntoPipes();
    void exportOntoDevice_data();
    void exportOntoDevice();
    void exportOntoFolder();
    void cacheLeftTidy_data();
    void cacheLeftTidy();

private:
    QString folder() const { return m_db->folder(); }
    // A device that takes no byte, named in the test's own folder when the
    // test may make one: an export that replaced it would replace nothing
    // of the system's.
    QString fullDevice() const { return m_fullDevice; }

    std::unique_ptr<testing::FixtureDatabase> m_db;
    QTemporaryDir m_cache;
    QString m_fullDevice;
    QByteArray m_rubric; // kelvane-query rubric PrSol, written whole
};

void TestQueryOutput::initTestCase()
{
    auto ref = testing::baseReferentiel();
    for (int i = 0; i < 40; ++i)
        ref.documents.append(testing::document(u"G%1"_s.arg(i), u"Guide de pose numéro %1"_s.arg(i), u"D1"_s,
                                               {{u"PrSol"_s, true}}));
    m_db = std::make_unique<testing::FixtureDatabase>(ref);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    QVERIFY(QDir(folder()).mkpath(u"doc"_s));
    QVERIFY(testing::writeTextPdf(folder() + u"/doc/G1.pdf"_s, {u"Guide du béton armé"_s, u"Chapitre deux"_s}));
    QVERIFY(testing::writeTextPdf(folder() + u"/doc/G2.pdf"_s, {u"Guide des enduits"_s}));

    m_fullDevice = u"/dev/full"_s;
    if (::geteuid() == 0) {
        m_fullDevice = folder() + u"/full"_s;
        QVERIFY(::mknod(QFile::encodeName(m_fullDevice).constData(), S_IFCHR | 0666, ::makedev(1, 7)) == 0);
    }

    // Every command once with somewhere to write: the start-up cache and
    // the text index are then in place, and the runs below write nothing
    // but their output.
    for (const QStringList &arguments : {QStringList{u"trees"_s}, QStringList{u"find"_s, u"guide"_s}}) {
        const Run run = runQuery(arguments, {}, Sink::File, folder(), m_cache.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    }
    const Run rubric = runQuery({u"rubric"_s, u"PrSol"_s}, {}, Sink::File, folder(), m_cache.path());
    QCOMPARE(rubric.exitCode, 0);
    QCOMPARE(rubric.out.count('\n'), 41);
    m_rubric = rubric.out;
}

void TestQueryOutput::cleanupTestCase()
{
    m_db.reset();
}

void TestQueryOutput::failedWrite_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("sink");
    QTest::addColumn<QString>("reason");
    const struct {
        const char *name;
        QStringList arguments;
        QByteArray input;
    } commands[] = {
        {"tables", {u"tables"_s}, {}},
        {"trees", {u"trees"_s}, {}},
        {"search", {u"search"_s}, FindAll},
        {"rubric", {u"rubric"_s, u"PrSol"_s}, {}},
        {"find", {u"find"_s, u"guide"_s}, {}},
    };
    const struct {
        const char *name;
        Sink sink;
        QString reason;
    } sinks[] = {
        {"disk full", Sink::DiskFull, u"disque plein"_s},
        {"file size limit", Sink::SizeLimit, u"taille de fichier maximale atteinte"_s},
        {"closed pipe", Sink::ClosedPipe, u"le destinataire a fermé la sortie"_s},
    };
    for (const auto &command : commands) {
        for (const auto &sink : sinks)
            QTest::addRow("%s, %s", command.name, sink.name)
                << command.arguments << command.input << int(sink.sink) << sink.reason;
    }
}

// Every command checks every write of its output and its last flush: the
// failure is told in French and the exit status is 1.
void TestQueryOutput::failedWrite()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, sink);
    QFETCH(QString, reason);
    const Run run = runQuery(arguments, input, Sink(sink), folder(), m_cache.path());
    QVERIFY2(run.exitCode == 1, qPrintable(u"exit %1: %2"_s.arg(run.exitCode).arg(run.err)));
    const QString expected = u"Écriture impossible sur la sortie standard (%1)."_s.arg(reason);
    QVERIFY2(run.err.contains(expected), qPrintable(run.err));
    QVERIFY2(!run.err.contains(u"count="_s), qPrintable(run.err));
    if (Sink(sink) == Sink::SizeLimit)
        QVERIFY(run.out.size() <= 64);
}

void TestQueryOutput::failedExport_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("sink");
    QTest::addColumn<QString>("reason");
    QTest::newRow("rubric, file size limit") << QStringList{u"rubric"_s, u"PrSol"_s} << QByteArray() << int(Sink::SizeLimit)
                                             << u"taille de fichier maximale atteinte"_s;
    QTest::newRow("search, file size limit") << QStringList{u"search"_s} << FindAll << int(Sink::SizeLimit)
                                             << u"taille de fichier maximale atteinte"_s;
}

// -o into a regular file that cannot take the whole export: a French
// message, status 1, and the file it would have replaced is intact.
void TestQueryOutput::failedExport()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, sink);
    QFETCH(QString, reason);
    const QString path = folder() + u"/limite.csv"_s;
    {
        QFile previous(path);
        QVERIFY(previous.open(QIODevice::WriteOnly | QIODevice::Truncate));
        previous.write("avant\r\n");
    }
    const Run run = runQuery(arguments + QStringList{u"-o"_s, path}, input, Sink(sink), folder(), m_cache.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(u"Export vers « %1 » impossible : "_s.arg(path)), qPrintable(run.err));
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    QCOMPARE(fileContents(path), QByteArray("avant\r\n"));
    QCOMPARE(QDir(folder()).entryList({u"limite.csv*"_s}, QDir::Files | QDir::Hidden), QStringList{u"limite.csv"_s});
}

void TestQueryOutput::exportIntoPipes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("sink");
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("/dev/stdout, a pipe") << u"/dev/stdout"_s << int(Sink::Pipe) << QByteArray();
    QTest::newRow("/dev/fd/1, a pipe") << u"/dev/fd/1"_s << int(Sink::Pipe) << QByteArray();
    QTest::newRow("/dev/stdout, a file opened to append") << u"/dev/stdout"_s << int(Sink::AppendFile)
                                                          << QByteArray("avant\r\n");
    QTest::newRow("a named pipe") << QString() << int(Sink::File) << QByteArray();
}

// -o naming the standard output or a pipe writes into it: nothing is
// renamed over it, and the reader gets the same bytes as the standard
// output would, after what was there.
void TestQueryOutput::exportIntoPipes()
{
    QFETCH(QString, name);
    QFETCH(int, sink);
    QFETCH(QByteArray, before);
    if (!name.isEmpty()) {
        const Run run = runQuery({u"rubric"_s, u"PrSol"_s, u"-o"_s, name}, {}, Sink(sink), folder(), m_cache.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.out, before + m_rubric);
        return;
    }
    const QString path = folder() + u"/tube"_s;
    QFile::remove(path);
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    // Opened before the writer, without waiting for it: the writer's open
    // then finds a reader and does not block.
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    const Run run = runQuery({u"rubric"_s, u"PrSol"_s, u"-o"_s, path}, {}, Sink::File, folder(), m_cache.path());
    QByteArray got;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(reader, buffer, sizeof buffer)) > 0)
        got.append(buffer, n);
    ::close(reader);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(got, m_rubric);
    struct stat status {};
    QVERIFY(::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode));
}

void TestQueryOutput::exportOntoDevice_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("/dev/null") << u"/dev/null"_s << 0 << u"count=40\n"_s;
    QTest::newRow("full device") << QString() << 1 << u"impossible : écriture impossible (disque plein).\n"_s;
}

// A device named by -o is written into, never replaced by a file.
void TestQueryOutput::exportOntoDevice()
{
    QFETCH(QString, device);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    if (device.isEmpty())
        device = fullDevice();
    const Run run = runQuery({u"rubric"_s, u"PrSol"_s, u"-o"_s, device}, {}, Sink::File, folder(), m_cache.path());
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
    QVERIFY2(run.err.endsWith(message), qPrintable(run.err));
    QVERIFY(isCharacterDevice(device));
    QVERIFY(run.out.isEmpty());
}

void TestQueryOutput::exportOntoFolder()
{
    const QString path = folder() + u"/dossier"_s;
    QVERIFY(QDir().mkpath(path + u"/dedans"_s));
    const Run run = runQuery({u"rubric"_s, u"PrSol"_s, u"-o"_s, path}, {}, Sink::File, folder(), m_cache.path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, u"Export vers « %1 » impossible : impossible de créer le fichier (le nom désigne un dossier).\n"_s
                          .arg(path));
    QVERIFY(QFileInfo(path + u"/dedans"_s).isDir());
}

void TestQueryOutput::cacheLeftTidy_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("newPdf");
    QTest::newRow("find, nothing new") << QStringList{u"find"_s, u"béton"_s} << false;
    QTest::newRow("find, a file indexed") << QStringList{u"find"_s, u"enduits"_s} << true;
    QTest::newRow("trees") << QStringList{u"trees"_s} << false;
}

// Once kelvane-query has ended, the cache folder holds its files at rest:
// no write-ahead log or shared-memory file beside the text index.
void TestQueryOutput::cacheLeftTidy()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, newPdf);
    if (newPdf)
        QVERIFY(testing::writeTextPdf(folder() + u"/doc/G3.pdf"_s, {u"Guide des enduits, tome trois"_s}));
    const Run run = runQuery(arguments, {}, Sink::File, folder(), m_cache.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(!run.out.isEmpty());
    QCOMPARE(logFiles(m_cache.path()), QStringList());
    QVERIFY(!QDir(m_cache.path() + u"/kelvane/fulltext"_s).entryList({u"*.sqlite"_s}, QDir::Files).isEmpty());
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv); // the test PDFs are drawn with QPainter
    TestQueryOutput test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_queryoutput.moc"
