// SPDX-License-Identifier: GPL-3.0-or-later
// kelvane-query find when the index is not its own to write: several finds
// at once on a fresh cache, a cache folder that cannot be written, PDFs
// recorded as damaged read again on demand. Real processes, a real
// reference database, real PDFs.
#include "FixtureDatabase.h"
#include "TestPdf.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct Run {
    int exitCode = -1;
    QStringList lines;
    QString err;
};

// Someone the cache folder is not writable for: the test's own user, or,
// when the test runs as root (who writes anywhere), nobody.
bool runsAsRoot()
{
    return ::geteuid() == 0;
}

QProcess *startFind(const QString &workingDir, const QString &cache, const QString &text,
                    const QStringList &options = {}, bool unprivileged = false)
{
    auto *process = new QProcess;
    process->setWorkingDirectory(workingDir);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CACHE_HOME"_s, cache);
    process->setProcessEnvironment(environment);
    if (unprivileged && runsAsRoot()) {
        process->setChildProcessModifier([] {
            const passwd *nobody = ::getpwnam("nobody");
            const gid_t group = nobody ? nobody->pw_gid : 65534;
            const uid_t user = nobody ? nobody->pw_uid : 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0)
                ::_exit(125);
        });
    }
    process->start(QCoreApplication::applicationDirPath() + u"/kelvane-query"_s,
                   QStringList{u"find"_s} + options + QStringList{text});
    return process;
}

Run finish(QProcess *process)
{
    const std::unique_ptr<QProcess> owned(process);
    if (!process->waitForFinished(60000))
        return {};
    const QString out = QString::fromUtf8(process->readAllStandardOutput());
    return {process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
            out.split(u'\n', Qt::SkipEmptyParts), QString::fromUtf8(process->readAllStandardError()).trimmed()};
}

Run runFind(const QString &workingDir, const QString &cache, const QString &text, const QStringList &options = {},
            bool unprivileged = false)
{
    return finish(startFind(workingDir, cache, text, options, unprivileged));
}

// Read-only for everyone but root; readable and searchable by all.
bool makeReadOnly(const QString &folder)
{
    bool ok = ::chmod(QFile::encodeName(folder).constData(), 0555) == 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        ok = ok && ::chmod(QFile::encodeName(entry.filePath()).constData(), entry.isDir() ? 0555 : 0444) == 0;
    }
    return ok;
}

bool makeWritable(const QString &folder)
{
    bool ok = ::chmod(QFile::encodeName(folder).constData(), 0755) == 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        ok = ok && ::chmod(QFile::encodeName(entry.filePath()).constData(), entry.isDir() ? 0755 : 0644) == 0;
    }
    return ok;
}

// No English from SQLite or the system in what find says.
void verifyFrench(const QString &err)
{
    for (const char *english : {"database", "disk", "malformed", "locked", "unable", "error", "denied", "readonly"})
        QVERIFY2(!err.contains(QLatin1StringView(english), Qt::CaseInsensitive), qPrintable(err));
}

} // namespace

class TestFindRecovery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void concurrentFindsOnAFreshCache();
    void readOnlyCacheIsSearchedAsItIs();
    void unwritableCacheWithoutIndexFails();
    void damagedFilesReadAgainOnDemand();

private:
    QString cache(const QString &name) const { return m_caches.filePath(name); }

    std::unique_ptr<testing::FixtureDatabase> m_database;
    QTemporaryDir m_caches;
    QStringList m_expected; // every document that "chantier" finds
};

void TestFindRecovery::initTestCase()
{
    QVERIFY(m_caches.isValid());
    fixtures::Referentiel referentiel = testing::baseReferentiel();
    for (int i = 1; i <= 8; ++i)
        referentiel.documents << testing::document(u"C%1"_s.arg(i), u"Intitulé %1"_s.arg(i), u"D1"_s,
                                                   {{u"Réfdoc"_s, u"R%1"_s.arg(i)}});
    referentiel.documents << testing::document(u"C9"_s, u"Chantier sans PDF"_s, u"D1"_s, {{u"Réfdoc"_s, u"R9"_s}});
    m_database = std::make_unique<testing::FixtureDatabase>(referentiel);
    QVERIFY2(m_database->ok(), qPrintable(m_database->error()));
    const QDir folder(m_database->folder());
    QVERIFY(folder.mkdir(u"doc"_s));
    for (int i = 1; i <= 8; ++i) {
        QStringList pages;
        for (int page = 1; page <= 6; ++page)
            pages << u"Page %1 du document %2"_s.arg(page).arg(i);
        pages << u"Le chantier numéro %1"_s.arg(i);
        QVERIFY(testing::writeTextPdf(folder.filePath(u"doc/C%1.pdf"_s.arg(i)), pages));
    }
    // Readable by the unprivileged runs too.
    QVERIFY(::chmod(QFile::encodeName(m_database->folder()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(m_caches.path()).constData(), 0755) == 0);
    m_expected = {u"C9;R9;Chantier sans PDF;;"_s};
    for (int i = 1; i <= 8; ++i)
        m_expected << u"C%1;R%1;Intitulé %1;7;Le chantier numéro %1"_s.arg(i);
}

void TestFindRecovery::concurrentFindsOnAFreshCache()
{
    // Each round on a fresh cache: the first to come builds the index, the
    // others wait for it instead of building (and throwing away) their own.
    for (int round = 0; round < 3; ++round) {
        const QString fresh = cache(u"fresh%1"_s.arg(round));
        std::vector<QProcess *> processes;
        for (int i = 0; i < 3; ++i)
            processes.push_back(startFind(m_database->folder(), fresh, u"chantier"_s));
        for (QProcess *process : processes) {
            const Run run = finish(process);
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
            QStringList lines = run.lines;
            lines.sort();
            QStringList expected = m_expected;
            expected.sort();
            QCOMPARE(lines, expected);
        }
    }
}

void TestFindRecovery::readOnlyCacheIsSearchedAsItIs()
{
    const QString readOnly = cache(u"readonly"_s);
    Run run = runFind(m_database->folder(), readOnly, u"chantier"_s);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(makeReadOnly(readOnly));
    // Complete: searched without a word about the index.
    run = runFind(m_database->folder(), readOnly, u"chantier"_s, {}, true);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(!run.err.contains(u"index"_s, Qt::CaseInsensitive), qPrintable(run.err));
    QStringList lines = run.lines;
    lines.sort();
    QStringList expected = m_expected;
    expected.sort();
    QCOMPARE(lines, expected);
    // Out of date: the results it has, said to be partial, and a failure.
    const QString changed = QDir(m_database->folder()).filePath(u"doc/C1.pdf"_s);
    QVERIFY(testing::writeTextPdf(changed, {u"Le chantier numéro 1, révisé"_s}));
    QVERIFY(::chmod(QFile::encodeName(changed).constData(), 0644) == 0);
    run = runFind(m_database->folder(), readOnly, u"chantier"_s, {}, true);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"Les résultats peuvent être partiels."_s), qPrintable(run.err));
    QVERIFY2(run.err.contains(u"accès refusé"_s), qPrintable(run.err));
    verifyFrench(run.err);
    QVERIFY(run.lines.contains(u"C9;R9;Chantier sans PDF;;"_s));
    QVERIFY(run.lines.contains(u"C2;R2;Intitulé 2;7;Le chantier numéro 2"_s));
    QVERIFY(makeWritable(readOnly));
    // Back in reach, it is brought up to date.
    run = runFind(m_database->folder(), readOnly, u"révisé"_s);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.lines, QStringList{u"C1;R1;Intitulé 1;1;Le chantier numéro 1, révisé"_s});
}

void TestFindRecovery::unwritableCacheWithoutIndexFails()
{
    // A cache "folder" that is a file: no index can be made there.
    const QString notAFolder = cache(u"not-a-folder"_s);
    QFile file(notAFolder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const Run run = runFind(m_database->folder(), notAFolder, u"chantier"_s);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"L'index des documents n'a pas pu être créé"_s), qPrintable(run.err));
    QVERIFY2(run.err.contains(u"Les résultats peuvent être partiels."_s), qPrintable(run.err));
    verifyFrench(run.err);
    // What the documents' own fields give is still written.
    QCOMPARE(run.lines, QStringList{u"C9;R9;Chantier sans PDF;;"_s});
}

void TestFindRecovery::damagedFilesReadAgainOnDemand()
{
    // A sound PDF, and a damaged file of its size and date: to the index,
    // the same file, that only a retry reads again.
    const QString damaged = QDir(m_database->folder()).filePath(u"doc/C8.pdf"_s);
    const QString sound = m_caches.filePath(u"sound.pdf"_s);
    QVERIFY(testing::writeTextPdf(sound, {u"Le chantier numéro 8, réparé"_s}));
    QFile soundFile(sound);
    QVERIFY(soundFile.open(QIODevice::ReadOnly));
    const QByteArray soundBytes = soundFile.readAll();
    QByteArray damagedBytes = "%PDF-1.4\n";
    damagedBytes.append(QByteArray(soundBytes.size() - damagedBytes.size(), '#'));
    const QDateTime date = QDateTime::currentDateTime().addDays(-1);
    auto writeAs = [&](const QByteArray &bytes) {
        QFile file(damaged);
        // Flushed first: bytes written after the date would date the file again.
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
            && file.flush() && file.setFileTime(date, QFileDevice::FileModificationTime);
    };
    QVERIFY(writeAs(damagedBytes));
    const QString own = cache(u"retry"_s);
    Run run = runFind(m_database->folder(), own, u"chantier"_s);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.err.contains(u"doc/C8.pdf : "_s), qPrintable(run.err));
    QVERIFY2(run.err.contains(u"1 fichier(s) PDF illisible(s) ignoré(s)."_s), qPrintable(run.err));
    // Recorded: not read again...
    QVERIFY(writeAs(soundBytes));
    run = runFind(m_database->folder(), own, u"réparé"_s);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(run.lines.isEmpty());
    QVERIFY2(!run.err.contains(u"doc/C8.pdf : "_s), qPrintable(run.err));
    QVERIFY2(run.err.contains(u"1 fichier(s) PDF illisible(s) ignoré(s)."_s), qPrintable(run.err));
    // ...unless asked for.
    run = runFind(m_database->folder(), own, u"réparé"_s, {u"--retry-damaged"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.lines, QStringList{u"C8;R8;Intitulé 8;1;Le chantier numéro 8, réparé"_s});
    QVERIFY2(!run.err.contains(u"illisible"_s), qPrintable(run.err));
    // Only find takes the option.
    QProcess other;
    other.setWorkingDirectory(m_database->folder());
    other.start(QCoreApplication::applicationDirPath() + u"/kelvane-query"_s, {u"--retry-damaged"_s, u"tables"_s});
    QVERIFY(other.waitForFinished(60000));
    QCOMPARE(other.exitCode(), 2);
}

QTEST_MAIN(TestFindRecovery)
#include "tst_findrecovery.moc"
