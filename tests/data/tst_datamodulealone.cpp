// SPDX-License-Identifier: GPL-3.0-or-later
// The data module without the catalogue library: this program links the
// data library alone, every object of it (see CMakeLists.txt), so nothing
// there may need the catalogue builders. On the sample, the module opens
// every dataset, and a start with no catalogue trees keeps no start-up cache.
#include "data/DataModule.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvane;

class TestDataModuleAlone : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void createsWithoutCatalogues();
};

void TestDataModuleAlone::createsWithoutCatalogues()
{
    const QString file = QStringLiteral(KELVANE_SAMPLE_DIR "/Referentiel.mdb");
    QVERIFY2(QFile::exists(file), qPrintable(u"missing: "_s + file));
    const QString cacheFolder = QProcessEnvironment::systemEnvironment().value(u"XDG_CACHE_HOME"_s) + u"/kelvane"_s;
    QVERIFY(cacheFolder.startsWith(u'/'));
    QDir(cacheFolder).removeRecursively();
    {
        TdmR module;
        module.create(file);
        QCOMPARE(module.datasets().size(), 36);
        QVERIFY(module.Ftprincipe->isOpen());
        QVERIFY(module.Ftprincipe->recordCount() > 0);
        QVERIFY(module.NChapitres->recordCount() > 0);
        module.waitForStartupCache();
    }
    // A cache is kept only with the trees it is written for: a start that
    // built none leaves nothing.
    QCOMPARE(QDir(cacheFolder).entryList({u"*.startup"_s}, QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestDataModuleAlone)
#include "tst_datamodulealone.moc"
