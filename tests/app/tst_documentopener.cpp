#include "data/DocumentOpener.h"
#include "platform/DesktopLauncher.h"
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
    void hostileLinks_data();
    void hostileLinks();
    void xdgNotARegularFileFails();
    void xdgMissingLauncherFails();
    void xdgExitCodeIgnored_data();
    void xdgExitCodeIgnored();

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

// Links from the database are untrusted: only files under doc, reached
// without climbing out of it, are handed to the desktop.
void TstDocumentOpener::hostileLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("handedOver");
    QTest::newRow("plain") << u"A"_s << true;
    QTest::newRow("sub-folder") << u"sous/B"_s << true;
    QTest::newRow("down and back up") << u"sous/../A"_s << true;
    QTest::newRow("dot parts") << u"./sous/./B"_s << true;
    QTest::newRow("parent") << u"../outside/secret"_s << false;
    QTest::newRow("parent after a folder") << u"sous/../../outside/secret"_s << false;
    QTest::newRow("deep climb") << u"sous/../../../../../../etc/passwd"_s << false;
    QTest::newRow("absolute") << u"/etc/passwd"_s << false;
    QTest::newRow("back-slash parent") << u"..\\outside\\secret"_s << false;
}

void TstDocumentOpener::hostileLinks()
{
    QFETCH(QString, link);
    QFETCH(bool, handedOver);
    QVERIFY(QDir().mkpath(u"doc/sous"_s));
    QVERIFY(QDir().mkpath(u"outside"_s));
    writeFile(u"doc/A.pdf"_s, "%PDF");
    writeFile(u"doc/sous/B.pdf"_s, "%PDF");
    writeFile(u"outside/secret.pdf"_s, "%PDF");
    QStringList opened;
    setDesktopLauncher(std::make_unique<RecordingLauncher>(&opened));
    int failures = 0;
    openDocumentFile(kelvane::documentPath(link), [&] { ++failures; });
    QCOMPARE(opened, handedOver ? QStringList{kelvane::documentPath(link)} : QStringList{});
    QCOMPARE(failures, handedOver ? 0 : 1);
}

// Only a regular file is handed to the desktop; anything else fails at once.
void TstDocumentOpener::xdgNotARegularFileFails()
{
    QTemporaryDir bin;
    const QString log = bin.filePath(u"args"_s);
    writeFile(bin.filePath(u"xdg-open"_s), u"#!/bin/sh\ntouch '%1'\n"_s.arg(log).toUtf8(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const PathOverride path(bin.path() + u":/usr/bin:/bin"_s);
    QVERIFY(QDir().mkpath(u"doc/dossier.pdf"_s));
    QVERIFY(QFile::link(u"/dev/zero"_s, u"doc/zero.pdf"_s));
    XdgLauncher launcher;
    int failures = 0;
    launcher.open(kelvane::documentPath(u"absent"_s), [&] { ++failures; });
    launcher.open(kelvane::documentPath(u"dossier"_s), [&] { ++failures; });
    launcher.open(kelvane::documentPath(u"zero"_s), [&] { ++failures; });
    QCOMPARE(failures, 3);

    // No doc folder at all under the working directory.
    QVERIFY(QDir(u"doc"_s).removeRecursively());
    launcher.open(kelvane::documentPath(u"absent"_s), [&] { ++failures; });
    QCOMPARE(failures, 4);
    QVERIFY(!QFile::exists(log));
}

void TstDocumentOpener::xdgMissingLauncherFails()
{
    writeFile(u"doc/A.pdf"_s, "%PDF");
    QTemporaryDir emptyBin;
    const PathOverride path(emptyBin.path());
    XdgLauncher launcher;
    int failures = 0;
    launcher.open(kelvane::documentPath(u"A"_s), [&] { ++failures; });
    // Reported before open() returns: nothing comes later.
    QCOMPARE(failures, 1);
}

void TstDocumentOpener::xdgExitCodeIgnored_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::newRow("success") << 0;
    QTest::newRow("no application") << 3;
    QTest::newRow("viewer failed later") << 1;
}

void TstDocumentOpener::xdgExitCodeIgnored()
{
    QFETCH(int, exitCode);
    // A stand-in xdg-open that notes its arguments: one argument, the path
    // exactly, whatever characters it holds (no shell in between). Its exit
    // code, which on some desktops is the viewer's, is not waited for.
    QTemporaryDir bin;
    const QString log = bin.filePath(u"args"_s);
    writeFile(bin.filePath(u"xdg-open"_s),
              u"#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '%1.part'\nmv '%1.part' '%1'\nexit %2\n"_s.arg(log)
                  .arg(exitCode)
                  .toUtf8(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString link = u"l'avis $HOME; \"n° 3\" "_s;
    writeFile(kelvane::documentPath(link), "%PDF");
    const PathOverride path(bin.path() + u":/usr/bin:/bin"_s);

    int failures = 0;
    {
        XdgLauncher launcher;
        launcher.open(kelvane::documentPath(link), [&] { ++failures; });
    } // the opener runs on without the launcher
    QTRY_VERIFY(QFile::exists(log));
    QFile args(log);
    QVERIFY(args.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(args.readAll()), u"1|"_s + kelvane::documentPath(link) + u"|"_s);
    QCOMPARE(failures, 0);
}

QTEST_MAIN(TstDocumentOpener)
#include "tst_documentopener.moc"
