// SPDX-License-Identifier: GPL-3.0-or-later
// The window program opens an Access file of any name given on its command
// line, as a file manager hands it over, in place of the folder's
// Referentiel.mdb: the path main() takes, from the command line to the data
// module, on a real Jet 4 file read by the real reader.
#include "app/ReferenceChoice.h"
#include "app/Session.h"
#include "data/DatabaseError.h"
#include "data/DataModule.h"
#include "data/Dataset.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvane;

class TestAnyDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void open_data();
    void open();

private:
    QTemporaryDir m_root;
    QTemporaryDir m_cache;
    QString m_savedCurrent;
};

void TestAnyDatabase::initTestCase()
{
    QVERIFY(m_root.isValid() && m_cache.isValid());
    // Each run reads the file: no start-up cache answers in its place.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
    m_savedCurrent = QDir::currentPath();
    const QString fixture = QStringLiteral(KELVANE_SAMPLE_DIR) + u"/Referentiel.mdb"_s;
    QVERIFY2(QFile::exists(fixture), qPrintable(fixture));
    QVERIFY(QDir(m_root.path()).mkpath(u"ref/doc"_s));
    QVERIFY(QFile::copy(fixture, m_root.filePath(u"ref/Autre.mdb"_s)));
    QVERIFY(QFile::copy(fixture, m_root.filePath(u"ref/COPIE.MDB"_s)));
    // Beside them an empty Referentiel.mdb, which the reader refuses: a run
    // that read it instead of the file given would fail.
    for (const QString &empty : {u"ref/Referentiel.mdb"_s, u"ref/Vide.mdb"_s}) {
        QFile file(m_root.filePath(empty));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

void TestAnyDatabase::cleanupTestCase()
{
    QDir::setCurrent(m_savedCurrent);
}

void TestAnyDatabase::open_data()
{
    QTest::addColumn<QString>("argument"); // relative to the root folder
    QTest::addColumn<QString>("database"); // the file opened in ref
    QTest::addColumn<bool>("opens");

    QTest::newRow("another name, in place of Referentiel.mdb") << u"ref/Autre.mdb"_s << u"Autre.mdb"_s << true;
    QTest::newRow("the suffix in capitals") << u"ref/COPIE.MDB"_s << u"COPIE.MDB"_s << true;
    QTest::newRow("an empty .mdb: the reader's refusal names it") << u"ref/Vide.mdb"_s << u"Vide.mdb"_s << false;
    QTest::newRow("the folder: its Referentiel.mdb") << u"ref"_s << u"Referentiel.mdb"_s << false;
}

void TestAnyDatabase::open()
{
    QFETCH(QString, argument);
    QFETCH(QString, database);
    QFETCH(bool, opens);
    QVERIFY(QDir::setCurrent(m_root.path()));

    QString chosen;
    QVERIFY(enterReferenceFolder({u"kelvane"_s, argument}, &chosen));
    QCOMPARE(chosen, database);
    // The folder of the file is the current one: its doc folder holds the
    // documents.
    QCOMPARE(QDir::current().canonicalPath(), QDir(m_root.filePath(u"ref"_s)).canonicalPath());

    Session session(Session::Reading::First, chosen);
    try {
        session.createDataModule(chosen);
    } catch (const DatabaseError &error) {
        QVERIFY2(!opens, qPrintable(error.text()));
        QVERIFY2(error.text().contains(database), qPrintable(error.text()));
        return;
    }
    QVERIFY(opens);
    QVERIFY(dmR);
    QVERIFY(dmR->SQuery->recordCount() > 0);
}

QTEST_MAIN(TestAnyDatabase)
#include "tst_anydatabase.moc"
