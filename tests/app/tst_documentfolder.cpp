// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up check of the document folder: what it finds wrong, and the
// banner of the main window that tells it once, without a modal box.
#include "app/DocumentFolderCheck.h"
#include "app/MainWindow.h"
#include "widgets/Banner.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

void touch(const QString &path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestDocumentFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void problem_data();
    void problem();
    void bannerShownOnce();
    void nothingShownWhenFound();
};

void TestDocumentFolder::problem_data()
{
    QTest::addColumn<QStringList>("files"); // made under the reference folder
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<int>("problem"); // 0 none, 1 missing folder, 2 none of the documents
    const QStringList links{u"DTR-1"_s, u"NF P 18"_s, u"sous/NA-2"_s};
    QTest::newRow("no doc folder") << QStringList{u"autre/DTR-1.pdf"_s} << links << 1;
    QTest::newRow("doc is a file") << QStringList{u"doc"_s} << links << 1;
    QTest::newRow("no doc folder, no links") << QStringList{} << QStringList{} << 1;
    QTest::newRow("empty doc folder") << QStringList{u"doc/"_s} << links << 2;
    QTest::newRow("other documents only") << QStringList{u"doc/AUTRE.pdf"_s, u"doc/DTR-1.PDF.txt"_s} << links << 2;
    QTest::newRow("folder named like a document") << QStringList{u"doc/DTR-1.pdf/"_s} << links << 2;
    QTest::newRow("one found") << QStringList{u"doc/NF P 18.pdf"_s} << links << 0;
    QTest::newRow("found in a sub-folder") << QStringList{u"doc/sous/NA-2.pdf"_s} << links << 0;
    QTest::newRow("no links to find") << QStringList{u"doc/"_s} << QStringList{QString()} << 0;
    QTest::newRow("links leaving the folder are not looked for")
        << QStringList{u"doc/"_s, u"secret.pdf"_s} << QStringList{u"../secret"_s} << 0;
}

void TestDocumentFolder::problem()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, links);
    QFETCH(int, problem);
    QTemporaryDir reference;
    for (const QString &file : files) {
        if (file.endsWith(u'/'))
            QVERIFY(QDir(reference.path()).mkpath(file));
        else
            touch(reference.filePath(file));
    }
    // The check does not depend on the working directory.
    const QString text = documentFolderProblem(reference.path(), links);
    const QString missing = u"Le dossier des documents est introuvable : "_s
        + QDir::toNativeSeparators(QDir(reference.path()).absoluteFilePath(u"doc"_s));
    switch (problem) {
    case 0:
        QCOMPARE(text, QString());
        break;
    case 1:
        QCOMPARE(text, missing);
        break;
    default:
        QVERIFY2(text.startsWith(missing + u"\n"_s), qPrintable(text));
        QVERIFY(text.contains(u"aucun des documents"_s));
    }
}

void TestDocumentFolder::bannerShownOnce()
{
    QTemporaryDir reference;
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(reference.path()));
    TArbre arbre;
    arbre.show();
    QVERIFY(QTest::qWaitForWindowExposed(&arbre));
    Banner *banner = arbre.documentFolderBanner();
    QVERIFY(banner);
    QVERIFY(!banner->isVisible());
    arbre.checkDocumentFolder({u"DTR-1"_s});
    QDir::setCurrent(saved);
    QVERIFY(banner->isVisible());
    QVERIFY(arbre.Principale->isAncestorOf(banner));
    QCOMPARE(banner->text(),
             u"Le dossier des documents est introuvable : "_s
                 + QDir::toNativeSeparators(QDir(reference.path()).absoluteFilePath(u"doc"_s)));
    // Told without holding the window: no modal box, the pages still open.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    arbre.Label7Click(nullptr);
    QCOMPARE(arbre.PageControl1->currentIndex(), int(TArbre::CataloguesPage));
    arbre.ImageRTRClick(nullptr);
    QVERIFY(banner->isVisible());
    // Closed by the user, and not told again.
    banner->closeButton()->click();
    QVERIFY(!banner->isVisible());
    arbre.checkDocumentFolder({u"DTR-1"_s});
    QVERIFY(!banner->isVisible());
}

void TestDocumentFolder::nothingShownWhenFound()
{
    QTemporaryDir reference;
    touch(reference.filePath(u"doc/DTR-1.pdf"_s));
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(reference.path()));
    TArbre arbre;
    arbre.show();
    arbre.checkDocumentFolder({u"ABSENT"_s, u"DTR-1"_s});
    QDir::setCurrent(saved);
    QVERIFY(!arbre.documentFolderBanner()->isVisible());
}

QTEST_MAIN(TestDocumentFolder)
#include "tst_documentfolder.moc"
