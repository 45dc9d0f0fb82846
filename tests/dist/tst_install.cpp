// SPDX-License-Identifier: GPL-3.0-or-later
// The installed layout, staged with DESTDIR under the prefix /usr: what goes
// where, the programs' command lines, and the helpers (the reader, the text
// extractor) found from bin.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The build tree, from a compile-time definition. Its own kelvane-query, run in SampleDir, gives
// the reference output that the staged copy must match.
const QString BinaryDir = QStringLiteral(KELVANE_BINARY_DIR);
const QString SampleDir = BinaryDir + u"/sample"_s;

// exitCode keeps -1 only when the process did not end normally; run never fills out or err in that
// case.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// cache, when given, is the cache folder the program is told of.
enum class Display { Offscreen, None };

// Starts program with arguments, in workingDir when one is given, and with XDG_CACHE_HOME set to
// cache when one is given. It waits up to 120000 ms (two minutes). On a timeout or a crash it
// returns a default Run: exitCode -1 and both outputs empty, so any check on the result fails.
// Both outputs are decoded as UTF-8.
Run run(const QString &program, const QStringList &arguments, const QString &workingDir = {},
        const QString &cache = {}, Display display = Display::Offscreen)
{
    QProcess process;
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!cache.isEmpty())
        environment.insert(u"XDG_CACHE_HOME"_s, cache);
    // As from a terminal without a desktop (ssh, a console): no display at all.
    if (display == Display::None) {
        // QT_QPA_PLATFORM goes too, not only the display variables, so no platform such as
        // offscreen is forced on the program. The rows that pass therefore show that the command
        // line is answered with no display at all.
        for (const QString &name : {u"QT_QPA_PLATFORM"_s, u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s})
            environment.remove(name);
    }
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Closes standard input at once, so a program that reads it sees end of file instead of
    // waiting until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

// initTestCase stages the install once; every other slot reads that staged tree. m_scratch is a
// working folder outside the sample, and it holds an empty notes.mdb.
class TestInstall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void layout_data();
    void layout();
    void commandLine_data();
    void commandLine();
    void installedToolReadsTheSampleWithTheInstalledReader();
    void installedToolFindsWordsWithTheInstalledExtractor();

private:
    // Maps a path relative to the prefix into the staged tree: "bin/kelvane" becomes
    // <destdir>/usr/bin/kelvane, because the install prepends DESTDIR to the prefix /usr.
    QString installed(const QString &path) const { return m_destdir.path() + u"/usr/"_s + path; }
    QTemporaryDir m_destdir;
    QTemporaryDir m_scratch;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_destdir.isValid() && m_scratch.isValid());
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DESTDIR"_s, m_destdir.path());
    install.setProcessEnvironment(environment);
    // Both packages' components, as a user who installs kelvane gets them.
    for (const QString &component : {u"cli"_s, u"kelvane"_s}) {
        // One cmake --install per component into the same DESTDIR. The QProcess is reused, which
        // works only because each start follows a finished run. A failure prints the installer's
        // standard error.
        install.start(QStringLiteral(KELVANE_CMAKE_COMMAND), {u"--install"_s, BinaryDir, u"--prefix"_s, u"/usr"_s,
                                                              u"--component"_s, component});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
                 install.readAllStandardError().constData());
    }
    // Opening for writing creates the file empty. The "-C on another .mdb" row points at it, and
    // the file is closed when notes goes out of scope.
    QFile notes(m_scratch.filePath(u"notes.mdb"_s));
    QVERIFY(notes.open(QIODevice::WriteOnly));
}

// layout checks that each path is a non-empty regular file whose executable bit matches the
// column, so the data files must not be executable either.
void TestInstall::layout_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    QTest::newRow("program") << u"bin/kelvane"_s << true;
    QTest::newRow("query tool") << u"bin/kelvane-query"_s << true;
    QTest::newRow("reader") << u"libexec/kelvane/kelvane-mdbreader"_s << true;
    QTest::newRow("text extractor") << u"libexec/kelvane/kelvane-pdftext"_s << true;
    QTest::newRow("page renderer") << u"libexec/kelvane/kelvane-pdfpage"_s << true;
    QTest::newRow("menu entry") << u"share/applications/fr.kelvane.kelvane.desktop"_s << false;
    QTest::newRow("metainfo") << u"share/metainfo/fr.kelvane.kelvane.metainfo.xml"_s << false;
    QTest::newRow("scalable icon") << u"share/icons/hicolor/scalable/apps/fr.kelvane.kelvane.svg"_s << false;
    QTest::newRow("manual page") << u"share/man/man1/kelvane.1.gz"_s << false;
    QTest::newRow("manual page of the tool") << u"share/man/man1/kelvane-query.1.gz"_s << false;
    QTest::newRow("French manual page") << u"share/man/fr/man1/kelvane.1.gz"_s << false;
    QTest::newRow("French manual page of the tool") << u"share/man/fr/man1/kelvane-query.1.gz"_s << false;
    QTest::newRow("copyright") << u"share/doc/kelvane/copyright"_s << false;
    QTest::newRow("changelog") << u"share/doc/kelvane/changelog.Debian.gz"_s << false;
    QTest::newRow("copyright of the tool's package") << u"share/doc/kelvane-cli/copyright"_s << false;
    QTest::newRow("changelog of the tool's package") << u"share/doc/kelvane-cli/changelog.Debian.gz"_s << false;
}

void TestInstall::layout()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo file(installed(path));
    QVERIFY2(file.isFile() && file.size() > 0, qPrintable(file.filePath()));
    QCOMPARE(file.isExecutable(), executable);
}

void TestInstall::commandLine_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments"); // %sample and %scratch stand for those folders
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // a part of standard output
    QTest::addColumn<QString>("err"); // a part of standard error

    // The version comes from a compile-time definition; both programs must print it after their
    // name.
    const QString version = QStringLiteral(KELVANE_VERSION);
    QTest::newRow("kelvane --help") << u"kelvane"_s << QStringList{u"--help"_s} << 0
                                    << u"Utilisation : "_s << QString();
    QTest::newRow("kelvane -h names the argument") << u"kelvane"_s << QStringList{u"-h"_s} << 0
                                                   << u"[DOSSIER | FICHIER.mdb]"_s << QString();
    QTest::newRow("kelvane --version") << u"kelvane"_s << QStringList{u"--version"_s} << 0
                                       << u"Kelvane "_s + version << QString();
    QTest::newRow("kelvane: a usage error beside --help") << u"kelvane"_s << QStringList{u"--bogus"_s, u"--help"_s} << 1
                                                        << QString() << u"Option inconnue"_s;
    QTest::newRow("kelvane-query --help") << u"kelvane-query"_s << QStringList{u"--help"_s} << 0
                                          << u"-C <DOSSIER>"_s << QString();
    QTest::newRow("kelvane-query --version") << u"kelvane-query"_s << QStringList{u"--version"_s} << 0
                                             << u"kelvane-query "_s + version << QString();
    // In these rows kelvane-query ends with 2 on a usage error and with 1 on an error at run time
    // (a missing folder, the wrong file); kelvane's unknown option gives 1.
    QTest::newRow("no command") << u"kelvane-query"_s << QStringList{} << 2 << QString() << u"usage : "_s;
    QTest::newRow("unknown option") << u"kelvane-query"_s << QStringList{u"--bogus"_s, u"tables"_s} << 2
                                    << QString() << u"Option inconnue"_s;
    QTest::newRow("-C without its folder") << u"kelvane-query"_s << QStringList{u"tables"_s, u"-C"_s} << 2
                                           << QString() << u"usage : "_s;
    // The rubric names, without any database: the test runs where none is.
    QTest::newRow("rubric --list") << u"kelvane-query"_s << QStringList{u"rubric"_s, u"--list"_s} << 0
                                   << u"PrSuperstr\nPrNFacade\n"_s << QString();
    // The newline on each side makes the name match a whole line, not the end or the start of a
    // longer name.
    QTest::newRow("rubric --list names every rubric") << u"kelvane-query"_s << QStringList{u"rubric"_s, u"--list"_s}
                                                      << 0 << u"\nPrNLyantHydraulique\n"_s << QString();
    QTest::newRow("--list is for rubric only") << u"kelvane-query"_s << QStringList{u"--list"_s, u"tables"_s} << 2
                                               << QString() << u"usage : "_s;
    QTest::newRow("--list takes no rubric") << u"kelvane-query"_s
                                            << QStringList{u"rubric"_s, u"--list"_s, u"PrSol"_s} << 2 << QString()
                                            << u"usage : "_s;
    // -C takes the database file itself as well as its folder.
    QTest::newRow("-C on the database file")
        << u"kelvane-query"_s << QStringList{u"-C"_s, u"%sample/Referentiel.mdb"_s, u"rubric"_s, u"PrSol"_s} << 0
        << u"CodeDoc;"_s << QString();
    // %scratch is expanded in the expected error too, so the message must quote the path as it was
    // given.
    QTest::newRow("-C on a missing folder")
        << u"kelvane-query"_s << QStringList{u"-C"_s, u"%scratch/nowhere"_s, u"tables"_s} << 1 << QString()
        << u"%scratch/nowhere » est introuvable"_s;
    QTest::newRow("-C on another .mdb")
        << u"kelvane-query"_s << QStringList{u"-C"_s, u"%scratch/notes.mdb"_s, u"tables"_s} << 1 << QString()
        << u"n'est pas le fichier Referentiel.mdb"_s;
    // The folder that -C names counts as the current folder: the message names it in parentheses.
    QTest::newRow("the missing database names the folder")
        << u"kelvane-query"_s << QStringList{u"-C"_s, u"%scratch"_s, u"tables"_s} << 1 << QString()
        << u"« Referentiel.mdb » est introuvable dans le dossier courant (%scratch)"_s;
}

void TestInstall::commandLine()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // Replaces the placeholders in the arguments and in the expected texts alike. The text is
    // taken by value, so replace changes only the copy.
    auto expand = [&](QString text) {
        return text.replace(u"%sample"_s, SampleDir).replace(u"%scratch"_s, m_scratch.path());
    };
    for (QString &argument : arguments)
        argument = expand(argument);
    // The command line is answered without a display: --help and --version
    // from a terminal, and every error of kelvane-query.
    const Run result = run(installed(u"bin/"_s + program), arguments, {}, {}, Display::None);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
    // An empty expected text is contained in any output, so the rows that leave out or err empty
    // check only the other stream.
    QVERIFY2(result.out.contains(expand(out)), qPrintable(result.out));
    QVERIFY2(result.err.contains(expand(err)), qPrintable(result.err));
}

void TestInstall::installedToolReadsTheSampleWithTheInstalledReader()
{
    // The build tree's tool, run in the sample folder, is the reference output.
    const Run built = run(BinaryDir + u"/bin/kelvane-query"_s, {u"trees"_s}, SampleDir);
    QCOMPARE(built.exitCode, 0);
    // More than ten lines, so that the comparison below is not between two empty or near-empty
    // outputs.
    QVERIFY(built.out.count(u'\n') > 10);

    const QString tool = installed(u"bin/kelvane-query"_s);
    // The staged tool runs in m_scratch and reaches the sample only through -C, yet it must print
    // exactly what the build tree's tool printed inside the sample.
    const Run staged = run(tool, {u"-C"_s, SampleDir, u"trees"_s}, m_scratch.path());
    QVERIFY2(staged.exitCode == 0, qPrintable(staged.err));
    QCOMPARE(staged.out, built.out);

    // Without its reader (and with no start-up cache to answer in its
    // place) the installed tool cannot read: it used that one, not one of
    // the build tree.
    const QString reader = installed(u"libexec/kelvane/kelvane-mdbreader"_s);
    QVERIFY(QFile::rename(reader, reader + u".away"_s));
    // An empty folder given as XDG_CACHE_HOME, so no cached answer from the earlier runs can stand
    // in for the reader.
    const QTemporaryDir noCache;
    QVERIFY(noCache.isValid());
    const Run readerless = run(tool, {u"-C"_s, SampleDir, u"trees"_s}, {}, noCache.path());
    // The reader is renamed back before readerless is checked, because a failing QCOMPARE returns
    // from the slot and would otherwise leave the reader away for the slots after it.
    QVERIFY(QFile::rename(reader + u".away"_s, reader));
    QCOMPARE(readerless.exitCode, 1);
    QVERIFY(readerless.out.isEmpty());
}

void TestInstall::installedToolFindsWordsWithTheInstalledExtractor()
{
    // Each run gets a cache of its own, so that each builds its text index.
    QTemporaryDir caches;
    // The subfolders built, staged and extractorless of this one folder each serve as
    // XDG_CACHE_HOME for one run.
    QVERIFY(caches.isValid());
    const QStringList find{u"find"_s, u"béton"_s};
    const Run built = run(BinaryDir + u"/bin/kelvane-query"_s, find, SampleDir, caches.filePath(u"built"_s));
    QCOMPARE(built.exitCode, 0);
    // Some lines are found in the text of a page: "code;ref;title;page;extract".
    static const QRegularExpression foundInText(u"^[^;]*;[^;]*;[^;]*;[0-9]+;"_s,
                                                QRegularExpression::MultilineOption);
    // The reference must have at least one match from page text; otherwise the check on the run
    // without the extractor would prove nothing.
    QVERIFY2(built.out.contains(foundInText), qPrintable(built.out));

    const QString tool = installed(u"bin/kelvane-query"_s);
    const Run staged =
        run(tool, QStringList{u"-C"_s, SampleDir} + find, m_scratch.path(), caches.filePath(u"staged"_s));
    QVERIFY2(staged.exitCode == 0, qPrintable(staged.err));
    QCOMPARE(staged.out, built.out);

    // Without its extractor the installed tool finds nothing in the text:
    // it used that one, not the build tree's.
    const QString extractor = installed(u"libexec/kelvane/kelvane-pdftext"_s);
    QVERIFY(QFile::rename(extractor, extractor + u".away"_s));
    // This run may still succeed and find matches elsewhere, so only the absence of text lines is
    // checked, not the exit code.
    const Run extractorless =
        run(tool, QStringList{u"-C"_s, SampleDir} + find, m_scratch.path(), caches.filePath(u"extractorless"_s));
    QVERIFY(QFile::rename(extractor + u".away"_s, extractor));
    QVERIFY2(!extractorless.out.contains(foundInText), qPrintable(extractorless.out));
}

// The test only starts processes and reads files, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
