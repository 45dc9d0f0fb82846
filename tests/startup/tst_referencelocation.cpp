// SPDX-License-Identifier: GPL-3.0-or-later
// The reference folder of a run, from the command line, the current folder and
// the folder remembered from the last run, on real folders.
#include "startup/ApplicationIdentity.h"
#include "startup/ReferenceLocation.h"
#include "startup/RememberedFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvane;

// Runs locateReference and placeFromArgument against real folders under a temporary root, and the
// remembered-folder store against a temporary XDG config folder. initTestCase builds the tree and
// redirects settings before any test runs.
class TestReferenceLocation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void locate_data();
    void locate();
    void referenceOnly_data();
    void referenceOnly();
    void lastFolderIsKeptInTheXdgConfigFolder();

private:
    // Data rows name paths as %root/…, which is replaced here by the temporary root. An empty
    // string stays empty, so it can still mean "none".
    QString at(const QString &path) const { return path.isEmpty() ? path : QString(path).replace(u"%root"_s, m_root.path()); }
    // Root of the folder tree built in initTestCase; it is removed with the object.
    QTemporaryDir m_root;
    // Receives the settings file through XDG_CONFIG_HOME, so this test never touches the user's
    // own settings.
    QTemporaryDir m_config;
};

void TestReferenceLocation::initTestCase()
{
    QVERIFY(m_root.isValid() && m_config.isValid());
    // Settings are read and written under this folder only.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    const QDir root(m_root.path());
    // ref holds the database; other holds several files; empty holds none; lower holds only a
    // lower-case name; and dirdb holds a folder named Referentiel.mdb.
    for (const QString &folder : {u"ref"_s, u"other"_s, u"empty"_s, u"lower"_s, u"dirdb/Referentiel.mdb"_s})
        QVERIFY(root.mkpath(folder));
    // Creates an empty file. The tests here never read file contents, only names and kinds.
    auto touch = [&](const QString &file) {
        QFile f(root.filePath(file));
        return f.open(QIODevice::WriteOnly);
    };
    QVERIFY(touch(u"ref/Referentiel.mdb"_s));
    QVERIFY(touch(u"other/Referentiel.mdb"_s));
    QVERIFY(touch(u"other/Autre.mdb"_s));
    // Only a lower-case referentiel.mdb. As a remembered folder it leads to Ask, so the exact name
    // Referentiel.mdb is what counts there.
    QVERIFY(touch(u"lower/referentiel.mdb"_s));
    QVERIFY(touch(u"other/COPIE.MDB"_s));
    // Neither notes.txt nor a file named just "mdb" has the .mdb suffix, and both are refused as
    // arguments.
    QVERIFY(touch(u"other/notes.txt"_s));
    QVERIFY(touch(u"other/mdb"_s));
}

void TestReferenceLocation::locate_data()
{
    QTest::addColumn<QString>("current");    // the current folder
    QTest::addColumn<QString>("argument");   // empty: none
    QTest::addColumn<QString>("remembered"); // empty: nothing remembered
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("folder");     // the folder entered, when one is
    QTest::addColumn<QString>("database");   // the file opened there, when a folder is entered

    const QString Ref = u"Referentiel.mdb"_s;
    // ReferencePlace kinds kept as int so that they fit the int data column and compare with
    // QCOMPARE.
    const int Folder = ReferencePlace::Folder, Ask = ReferencePlace::Ask, Refused = ReferencePlace::Refused;
    // The current folder holds the database, so the remembered folder is never used.
    QTest::newRow("current folder holds the database")
        << u"%root/ref"_s << QString() << u"%root/other"_s << Folder << u"%root/ref"_s << Ref;
    QTest::newRow("a folder given wins over the current one")
        << u"%root/ref"_s << u"%root/other"_s << QString() << Folder << u"%root/other"_s << Ref;
    QTest::newRow("a relative folder is taken from the current one")
        << u"%root/empty"_s << u"../other/"_s << QString() << Folder << u"%root/other"_s << Ref;
    QTest::newRow("Referentiel.mdb given: its folder")
        << u"%root/empty"_s << u"%root/other/Referentiel.mdb"_s << QString() << Folder << u"%root/other"_s << Ref;
    QTest::newRow("a relative Referentiel.mdb")
        << u"%root/other"_s << u"Referentiel.mdb"_s << QString() << Folder << u"%root/other"_s << Ref;
    // A folder given on the command line is entered even without a database, and the file name
    // defaults to Referentiel.mdb.
    QTest::newRow("a folder without the database is still entered")
        << u"%root/ref"_s << u"%root/empty"_s << QString() << Folder << u"%root/empty"_s << Ref;
    QTest::newRow("another .mdb file opens in place of Referentiel.mdb")
        << u"%root/ref"_s << u"%root/other/Autre.mdb"_s << QString() << Folder << u"%root/other"_s << u"Autre.mdb"_s;
    // A relative file is resolved against the current folder, and the remembered ref is ignored.
    QTest::newRow("a relative .mdb file")
        << u"%root/other"_s << u"Autre.mdb"_s << u"%root/ref"_s << Folder << u"%root/other"_s << u"Autre.mdb"_s;
    QTest::newRow("the suffix in any case")
        << u"%root/ref"_s << u"%root/other/COPIE.MDB"_s << QString() << Folder << u"%root/other"_s << u"COPIE.MDB"_s;
    QTest::newRow("the file given, not the folder's Referentiel.mdb, in its own spelling")
        << u"%root/ref"_s << u"%root/lower/referentiel.mdb"_s << QString() << Folder << u"%root/lower"_s
        << u"referentiel.mdb"_s;
    // A bad argument is refused outright even though a usable remembered folder exists.
    QTest::newRow("a file that is no .mdb is refused")
        << u"%root/ref"_s << u"%root/other/notes.txt"_s << u"%root/other"_s << Refused << QString() << QString();
    QTest::newRow("a file named mdb is no .mdb")
        << u"%root/ref"_s << u"%root/other/mdb"_s << QString() << Refused << QString() << QString();
    QTest::newRow("a missing path is refused")
        << u"%root/ref"_s << u"%root/nowhere"_s << u"%root/other"_s << Refused << QString() << QString();
    // Without an argument, and with no database in the current folder, the remembered folder is
    // entered because it holds Referentiel.mdb.
    QTest::newRow("elsewhere: the folder of the last run")
        << u"%root/empty"_s << QString() << u"%root/other"_s << Folder << u"%root/other"_s << Ref;
    QTest::newRow("elsewhere, last folder lost its database: ask")
        << u"%root/empty"_s << QString() << u"%root/lower"_s << Ask << QString() << QString();
    QTest::newRow("elsewhere, last folder gone: ask")
        << u"%root/empty"_s << QString() << u"%root/gone"_s << Ask << QString() << QString();
    QTest::newRow("elsewhere, nothing remembered: ask")
        << u"%root/empty"_s << QString() << QString() << Ask << QString() << QString();
    // A directory with the database's name does not count, so the search falls through to Ask.
    QTest::newRow("a folder named Referentiel.mdb is no database")
        << u"%root/dirdb"_s << QString() << QString() << Ask << QString() << QString();
}

void TestReferenceLocation::locate()
{
    QFETCH(QString, current);
    QFETCH(QString, argument);
    QFETCH(QString, remembered);
    QFETCH(int, kind);
    QFETCH(QString, folder);
    QFETCH(QString, database);
    const ReferencePlace place = locateReference(at(current), at(argument), at(remembered));
    QCOMPARE(int(place.kind), kind);
    // Compared for every kind, so Ask and Refused must leave folder empty.
    QCOMPARE(place.folder, at(folder));
    if (kind == ReferencePlace::Folder)
        QCOMPARE(place.database, database);
    // A refusal message must name both the argument and Referentiel.mdb; any other kind must carry
    // no message.
    if (kind == ReferencePlace::Refused)
        QVERIFY2(place.error.contains(at(argument)) && place.error.contains(u"Referentiel.mdb"_s),
                 qPrintable(place.error));
    else
        QVERIFY(place.error.isEmpty());
}

// Rows for the ReferenceOnly mode; an empty folder column means the row expects a refusal.
void TestReferenceLocation::referenceOnly_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("folder"); // empty: refused

    // kelvane-query -C: every command opens Referentiel.mdb, so no other
    // file may be named.
    QTest::newRow("Referentiel.mdb") << u"%root/other/Referentiel.mdb"_s << u"%root/other"_s;
    QTest::newRow("a folder") << u"%root/other"_s << u"%root/other"_s;
    QTest::newRow("another .mdb file") << u"%root/other/Autre.mdb"_s << QString();
    // In this mode the name must match exactly, so referentiel.mdb is refused.
    QTest::newRow("the name in another case") << u"%root/lower/referentiel.mdb"_s << QString();
    QTest::newRow("a missing path") << u"%root/nowhere"_s << QString();
}

void TestReferenceLocation::referenceOnly()
{
    QFETCH(QString, argument);
    QFETCH(QString, folder);
    // m_root stands in as the current folder; the arguments in these rows are absolute anyway.
    const ReferencePlace place = placeFromArgument(m_root.path(), at(argument), DatabaseFiles::ReferenceOnly);
    QCOMPARE(place.folder, at(folder));
    if (folder.isEmpty()) {
        QCOMPARE(int(place.kind), int(ReferencePlace::Refused));
        QVERIFY2(place.error.contains(at(argument)) && place.error.contains(u"Referentiel.mdb"_s),
                 qPrintable(place.error));
    } else {
        QCOMPARE(int(place.kind), int(ReferencePlace::Folder));
        QCOMPARE(place.database, u"Referentiel.mdb"_s);
    }
}

// Relies on XDG_CONFIG_HOME pointing at m_config from initTestCase. That folder starts empty, so
// nothing is remembered before the write.
void TestReferenceLocation::lastFolderIsKeptInTheXdgConfigFolder()
{
    setApplicationIdentity(u"Kelvane"_s);
    QCOMPARE(rememberedReferenceFolder(), QString());
    const QString folder = m_root.filePath(u"ref"_s);
    rememberReferenceFolder(folder);
    QCOMPARE(rememberedReferenceFolder(), folder);
    // The store is the file Kelvane/Kelvane.conf under the config folder, named after the identity
    // set above, and it holds the folder path as text.
    QFile file(m_config.filePath(u"Kelvane/Kelvane.conf"_s));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QVERIFY(QString::fromUtf8(file.readAll()).contains(folder));
}

QTEST_GUILESS_MAIN(TestReferenceLocation)
#include "tst_referencelocation.moc"
