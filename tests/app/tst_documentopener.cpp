// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DocumentPreviewWindow.h"
#include "app/MainWindow.h"
#include "data/DocumentOpener.h"
#include "fulltext/PdfPreview.h"
#include "platform/DesktopLauncher.h"
#include "widgets/ShowDocument.h"
#include "BoxAnswerer.h"
#include "RecordingLauncher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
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
    void xdgOpenerOutlivesLauncher();
    void xdgOpenerEnd_data();
    void xdgOpenerEnd();
    void xdgNoApplicationToldWithinWatch();
    void failureBoxes_data();
    void failureBoxes();
    void previewFromTheWindow();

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

void TstDocumentOpener::xdgOpenerOutlivesLauncher()
{
    const int exitCode = 3;
    // A stand-in xdg-open that notes its arguments: one argument, the path
    // exactly, whatever characters it holds (no shell in between). Its end,
    // once the launcher is gone, is reported to nobody.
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
    QTest::qWait(200);
    QCOMPARE(failures, 0);
}

// xdg-open's own answers come at once: 1 to 4 (syntax, file not found, no
// tool, action failed) or a crash are failures; so is a viewer that xdg-open
// waited for and that failed at once. A viewer ending badly after the watch
// time was used, and its end is not a failure.
void TstDocumentOpener::xdgOpenerEnd_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("failure");
    QTest::newRow("success") << u"exit 0"_s << false;
    QTest::newRow("syntax") << u"exit 1"_s << true;
    QTest::newRow("file not found") << u"exit 2"_s << true;
    QTest::newRow("no method available") << u"exit 3"_s << true;
    QTest::newRow("action failed") << u"exit 4"_s << true;
    QTest::newRow("killed") << u"kill -9 $$"_s << true;
    QTest::newRow("success after the watch") << u"sleep 1.5; exit 0"_s << false;
    QTest::newRow("viewer failed after the watch") << u"sleep 1.5; exit 1"_s << false;
    QTest::newRow("viewer crashed after the watch") << u"sleep 1.5; kill -9 $$"_s << false;
}

void TstDocumentOpener::xdgOpenerEnd()
{
    QFETCH(QString, script);
    QFETCH(bool, failure);
    QTemporaryDir bin;
    writeFile(bin.filePath(u"xdg-open"_s), (u"#!/bin/sh\n"_s + script + u"\n"_s).toUtf8(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(u"doc/A.pdf"_s, "%PDF");
    const PathOverride path(bin.path() + u":/usr/bin:/bin"_s);

    XdgLauncher launcher(std::chrono::milliseconds(700));
    int failures = 0;
    launcher.open(kelvane::documentPath(u"A"_s), [&] { ++failures; });
    QCOMPARE(failures, 0); // told later, never from within open()
    QCOMPARE(launcher.running(), 1);
    // Reaped whatever its end, reported or not.
    QTRY_COMPARE_WITH_TIMEOUT(launcher.running(), 0, 10000);
    QCOMPARE(failures, failure ? 1 : 0);
}

// The default watch: a desktop with nothing to open PDFs with is told
// within the watch time, not when the window closes.
void TstDocumentOpener::xdgNoApplicationToldWithinWatch()
{
    QTemporaryDir bin;
    writeFile(bin.filePath(u"xdg-open"_s), "#!/bin/sh\nexit 3\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(u"doc/A.pdf"_s, "%PDF");
    const PathOverride path(bin.path() + u":/usr/bin:/bin"_s);
    XdgLauncher launcher;
    int failures = 0;
    QElapsedTimer clock;
    clock.start();
    launcher.open(kelvane::documentPath(u"A"_s), [&] { ++failures; });
    QTRY_COMPARE_WITH_TIMEOUT(failures, 1, 10000);
    QVERIFY2(clock.elapsed() < XdgLauncher::kWatchTime.count(), qPrintable(QString::number(clock.elapsed())));
}

// What the user reads: a missing file names the path looked for on a second
// line; a file the desktop cannot open is named, with the way out, and the
// program's own preview offered.
void TstDocumentOpener::failureBoxes_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("viewerInstalled");
    QTest::addColumn<bool>("previewChosen");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("previewed");
    const QString missing = u" accès réseau non autorisé ou fichier inexistant\n"_s;
    const QString noApplication = u"Le document « A.pdf » n'a pas pu être ouvert.\n\n"
                                  "Aucune application n'est associée aux fichiers PDF sur ce poste : installez une "
                                  "visionneuse PDF, ou ouvrez le document dans l'aperçu de Kelvane."_s;
    const QStringList ok{u"OK"_s};
    const QStringList offer{u"Close"_s, u"Ouvrir dans l'aperçu"_s};
    QTest::newRow("missing") << u"absent"_s << true << false << missing + u"@/doc/absent.pdf"_s << ok << false;
    QTest::newRow("missing, no viewer") << u"absent"_s << false << false << missing + u"@/doc/absent.pdf"_s << ok
                                        << false;
    QTest::newRow("outside the folder") << u"../A"_s << false << false << missing + u"@/A.pdf"_s << ok << false;
    QTest::newRow("no viewer, closed") << u"A"_s << false << false << noApplication << offer << false;
    QTest::newRow("no viewer, previewed") << u"A"_s << false << true << noApplication << offer << true;
    QTest::newRow("shown") << u"A"_s << true << false << QString() << QStringList() << false;
}

void TstDocumentOpener::failureBoxes()
{
    QFETCH(QString, link);
    QFETCH(bool, viewerInstalled);
    QFETCH(bool, previewChosen);
    QFETCH(QString, text);
    QFETCH(QStringList, buttons);
    QFETCH(bool, previewed);
    writeFile(u"doc/A.pdf"_s, "%PDF");
    writeFile(u"A.pdf"_s, "%PDF");
    QStringList opened;
    setDesktopLauncher(std::make_unique<RecordingLauncher>(
        &opened, viewerInstalled ? RecordingLauncher::Viewer::Installed : RecordingLauncher::Viewer::Missing));
    QStringList previews;
    setDocumentPreviewer([&](const QString &path, QWidget *) { previews.append(path); });
    BoxAnswerer answerer(previewChosen ? u"Ouvrir dans l'aperçu"_s : QString());
    QWidget owner;

    showDocumentLink(link, &owner, u" accès réseau non autorisé ou fichier inexistant"_s);
    setDocumentPreviewer(nullptr);
    if (text.isEmpty()) {
        QVERIFY(answerer.boxes.isEmpty());
        return;
    }
    QCOMPARE(answerer.boxes.size(), 1);
    const QString folder = QDir::toNativeSeparators(QDir::currentPath());
    QCOMPARE(answerer.boxes.first().text, QString(text).replace(u"@"_s, folder));
    // The toolkit's own caption of Close depends on the translations loaded.
    QStringList seen = answerer.boxes.first().buttons;
    seen.replaceInStrings(QMessageBox().addButton(QMessageBox::Close)->text(), u"Close"_s);
    seen.sort();
    QCOMPARE(seen, buttons);
    QCOMPARE(answerer.boxes.first().parent, &owner);
    QCOMPARE(previews, previewed ? QStringList{kelvane::documentPath(link)} : QStringList{});
}

// The main window's answer to "Ouvrir dans l'aperçu": the document in a
// window of its own, page 1, which leaves the main window usable.
void TstDocumentOpener::previewFromTheWindow()
{
    writeFile(u"doc/Kelvane.pdf"_s, "%PDF");
    QStringList opened;
    setDesktopLauncher(std::make_unique<RecordingLauncher>(&opened, RecordingLauncher::Viewer::Missing));
    TArbre arbre;
    arbre.show();
    BoxAnswerer answerer(u"Ouvrir dans l'aperçu"_s);
    arbre.Image14Click(nullptr);
    QCOMPARE(answerer.boxes.size(), 1);
    QVERIFY(answerer.boxes.first().text.contains(u"« Kelvane.pdf »"_s));
    auto *window = arbre.findChild<DocumentPreviewWindow *>();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    QCOMPARE(window->preview()->file(), documentFolderPath(u"Kelvane.pdf"_s));
    QCOMPARE(window->preview()->page(), 1);
    window->close(); // deleted on close
    QTRY_VERIFY(!arbre.findChild<DocumentPreviewWindow *>());
    setDocumentPreviewer(nullptr);
}

QTEST_MAIN(TstDocumentOpener)
#include "tst_documentopener.moc"
