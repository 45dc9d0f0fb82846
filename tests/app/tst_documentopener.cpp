#include "DesktopLauncher.h"
#include "DocumentOpener.h"
#include "RecordingLauncher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

void writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions = {})
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    if (permissions)
        QVERIFY(file.setPermissions(permissions));
}

// PATH set for the scope of one test.
class PathOverride {
public:
    explicit PathOverride(const QString &path) : m_saved(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    ~PathOverride() { qputenv("PATH", m_saved); }

private:
    QByteArray m_saved;
};

} // namespace

class TstDocumentOpener : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void documentPath_data();
    void documentPath();
    void opensThroughInstalledLauncherOnce();
    void xdgMissingFileFails();
    void xdgMissingLauncherFails();
    void xdgExitCode_data();
    void xdgExitCode();

private:
    QTemporaryDir m_dir;
    QString m_savedCwd;
};

void TstDocumentOpener::init()
{
    QVERIFY(m_dir.isValid());
    m_savedCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QVERIFY(QDir().mkpath(u"doc"_s));
}

void TstDocumentOpener::cleanup()
{
    QDir::setCurrent(m_savedCwd);
    setDesktopLauncher(nullptr);
}

void TstDocumentOpener::documentPath_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("path");
    const QString doc = u"."_s + QDir::separator() + u"doc"_s + QDir::separator();
    QTest::newRow("plain") << u"DTR-BC-2.48"_s << doc + u"DTR-BC-2.48.pdf"_s;
    QTest::newRow("trailing space kept") << u"NA 442 "_s << doc + u"NA 442 .pdf"_s;
    QTest::newRow("leading space kept") << u" NA"_s << doc + u" NA.pdf"_s;
    QTest::newRow("sub-folder") << u"normes/NA-1"_s << doc + u"normes/NA-1.pdf"_s;
    QTest::newRow("empty") << QString() << doc + u".pdf"_s;
    QTest::newRow("accents") << u"Arrêté-été"_s << doc + u"Arrêté-été.pdf"_s;
}

void TstDocumentOpener::documentPath()
{
    QFETCH(QString, link);
    QFETCH(QString, path);
    QCOMPARE(kelvane::documentPath(link), path);
}

void TstDocumentOpener::opensThroughInstalledLauncherOnce()
{
    QStringList opened;
    setDesktopLauncher(std::make_unique<RecordingLauncher>(&opened));
    writeFile(u"doc/A.pdf"_s, "%PDF");
    int failures = 0;
    openDocumentFile(kelvane::documentPath(u"A"_s), [&] { ++failures; });
    openDocumentFile(kelvane::documentPath(u"A"_s), [&] { ++failures; });
    openDocumentFile(kelvane::documentPath(u"B"_s), [&] { ++failures; });
    const QString doc = u"."_s + QDir::separator() + u"doc"_s + QDir::separator();
    QCOMPARE(opened, (QStringList{doc + u"A.pdf"_s, doc + u"A.pdf"_s, doc + u"B.pdf"_s}));
    QCOMPARE(failures, 1);
}

void TstDocumentOpener::xdgMissingFileFails()
{
    XdgLauncher launcher;
    int failures = 0;
    launcher.open(kelvane::documentPath(u"absent"_s), [&] { ++failures; });
    QCOMPARE(failures, 1);
    QCOMPARE(launcher.running(), 0);

    // No doc folder at all under the working directory.
    QVERIFY(QDir(u"doc"_s).removeRecursively());
    launcher.open(kelvane::documentPath(u"absent"_s), [&] { ++failures; });
    QCOMPARE(failures, 2);
}

void TstDocumentOpener::xdgMissingLauncherFails()
{
    writeFile(u"doc/A.pdf"_s, "%PDF");
    QTemporaryDir emptyBin;
    const PathOverride path(emptyBin.path());
    XdgLauncher launcher;
    int failures = 0;
    launcher.open(kelvane::documentPath(u"A"_s), [&] { ++failures; });
    QTRY_COMPARE(failures, 1);
    QTRY_COMPARE(launcher.running(), 0);
}

void TstDocumentOpener::xdgExitCode_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("failures");
    QTest::newRow("success") << 0 << 0;
    QTest::newRow("no application") << 3 << 1;
    QTest::newRow("file not found") << 2 << 1;
}

void TstDocumentOpener::xdgExitCode()
{
    QFETCH(int, exitCode);
    QFETCH(int, failures);
    // A stand-in xdg-open that notes its arguments: one argument, the path
    // exactly, whatever characters it holds (no shell in between).
    QTemporaryDir bin;
    const QString log = bin.filePath(u"args"_s);
    writeFile(bin.filePath(u"xdg-open"_s),
              u"#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '%1'\nexit %2\n"_s.arg(log).arg(exitCode).toUtf8(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString link = u"l'avis $HOME; \"n° 3\" "_s;
    writeFile(kelvane::documentPath(link), "%PDF");
    const PathOverride path(bin.path() + u":/usr/bin:/bin"_s);

    XdgLauncher launcher;
    int seen = 0;
    launcher.open(kelvane::documentPath(link), [&] { ++seen; });
    QTRY_COMPARE(launcher.running(), 0);
    QCOMPARE(seen, failures);
    QFile args(log);
    QVERIFY(args.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(args.readAll()), u"1|"_s + kelvane::documentPath(link) + u"|"_s);
}

QTEST_MAIN(TstDocumentOpener)
#include "tst_documentopener.moc"
