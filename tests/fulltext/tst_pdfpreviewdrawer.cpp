// SPDX-License-Identifier: GPL-3.0-or-later
// The preview's page drawer on the parent's side: a child that stalls is
// killed at the preview's time limit (it ignores SIGTERM), one still drawing
// when another page is asked for is killed at once, and each way a child
// ends leaves its French message.
#include "fulltext/PdfPreview.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

#include <signal.h>
#include <sys/types.h>

using namespace Qt::StringLiterals;
using kelvane::PdfPreview;

namespace {

const QString StandIn = QStringLiteral(KELVANE_STALLING_PDFPAGE);

// A "PDF" for the stand-in (see StallingPdfPage.cpp), in the folder doc
// of dir, where the preview takes its documents from.
QString writeRequest(const QTemporaryDir &dir, const QString &name, const QString &what)
{
    if (!QDir(dir.path()).mkpath(u"doc"_s))
        return QString();
    const QString path = dir.filePath(u"doc/"_s + name + u".pdf"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write((what + u' ' + dir.filePath(u"doc/"_s + name + u".pid"_s) + u'\n').toUtf8());
    file.write(QByteArray(100000, '%'));
    return path;
}

// The stand-in's process id and arguments, once it has written them.
QStringList pidFileLines(const QString &pdf)
{
    QFile file(QString(pdf).replace(u".pdf"_s, u".pid"_s));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                          : QStringList();
}

pid_t pidOf(const QString &pdf)
{
    bool ok = false;
    const long pid = pidFileLines(pdf).value(0).toLong(&ok);
    return ok && pid > 0 ? pid_t(pid) : 0;
}

// A zombie still answers kill(pid, 0): only a reaped process is gone.
bool gone(pid_t pid)
{
    errno = 0;
    return ::kill(pid, 0) == -1 && errno == ESRCH;
}

} // namespace

class TestPdfPreviewDrawer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drawerFailures_data();
    void drawerFailures();
    void anotherPageStopsTheDrawer();
};

void TestPdfPreviewDrawer::drawerFailures_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("what"); // see StallingPdfPage.cpp
    QTest::addColumn<QString>("reason");
    const QString tooLong = u"l’affichage de la page a pris trop de temps"_s;
    QTest::newRow("never answers") << StandIn << u"silent"_s << tooLong;
    QTest::newRow("never reads the file") << StandIn << u"unread"_s << tooLong;
    QTest::newRow("crashes") << StandIn << u"crashes"_s << u"le programme d’aperçu s’est arrêté"_s;
    QTest::newRow("missing drawer") << StandIn + u"-missing"_s << u"silent"_s
                                    << u"le programme d’affichage « %1-missing » n’a pas pu être lancé"_s.arg(StandIn);
}

void TestPdfPreviewDrawer::drawerFailures()
{
    QFETCH(QString, program);
    QFETCH(QString, what);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = writeRequest(dir, u"page"_s, what);
    QVERIFY(!pdf.isEmpty());

    PdfPreview preview;
    preview.resize(400, 600);
    preview.setReferenceFolder(dir.path());
    preview.setDrawer(program, 1000);
    QSignalSpy shown(&preview, &PdfPreview::shown);
    QElapsedTimer elapsed;
    elapsed.start();
    preview.showPage(pdf, 1, {u"béton"_s});
    QVERIFY(preview.isDrawing());
    // Well under the default limit of 20 s.
    QVERIFY(shown.wait(8000));
    QVERIFY2(elapsed.elapsed() < 8000, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(shown.size(), 1);
    QVERIFY(!preview.isDrawing());
    QVERIFY2(preview.message().startsWith(u"Aperçu impossible de page.pdf : "_s + reason),
             qPrintable(preview.message()));
    if (program != StandIn)
        return;
    const pid_t pid = pidOf(pdf);
    QVERIFY(pid > 0);
    QVERIFY(gone(pid));
    // The drawer's own limit follows the preview's, a little later.
    QVERIFY2(pidFileLines(pdf).contains(u"--max-seconds=3"_s), qPrintable(pidFileLines(pdf).join(u' ')));
}

void TestPdfPreviewDrawer::anotherPageStopsTheDrawer()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = writeRequest(dir, u"first"_s, u"silent"_s);
    const QString second = writeRequest(dir, u"second"_s, u"silent"_s);
    PdfPreview preview;
    preview.resize(400, 600);
    preview.setReferenceFolder(dir.path());
    preview.setDrawer(StandIn, 60000);

    preview.showPage(first, 1, {});
    QTRY_VERIFY(pidOf(first) > 0);
    preview.showPage(second, 1, {});
    QVERIFY(gone(pidOf(first)));
    QTRY_VERIFY(pidOf(second) > 0);
    QVERIFY(preview.isDrawing());
    preview.clear();
    QVERIFY(!preview.isDrawing());
    QVERIFY(gone(pidOf(second)));
}

QTEST_MAIN(TestPdfPreviewDrawer)
#include "tst_pdfpreviewdrawer.moc"
