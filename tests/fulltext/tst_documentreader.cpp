// SPDX-License-Identifier: GPL-3.0-or-later
// The preview's reader on real PDFs drawn by the real page drawer: it opens
// at the first match and shows it, moves from page to page and from match
// to match over the file, zooms, keeps a few pages; and it refuses at once,
// with no child started, whatever the indexer would not read.
#include "fulltext/DocumentReader.h"
#include "fulltext/PdfPreview.h"
#include "fulltext/pdfpage/PdfPageProtocol.h"

#include "TestPdf.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <QWheelEvent>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using kelvane::DocumentReader;
using kelvane::PdfPreview;

namespace {

// Four pages: the word on none of the first, twice low on the second (the
// top of that page does not show it), on none of the third, once on the
// fourth in capitals without its accent.
QStringList readingPages()
{
    return {u"Avant-propos du document."_s, QString(40, u'\n') + u"Le béton du mur.\n\nUn autre béton ici."_s,
            u"Rien à voir sur cette page."_s, u"BETON en capitales."_s};
}

// Waits for the page asked for, if a child draws it.
bool settled(DocumentReader &reader)
{
    if (!reader.isDrawing())
        return true;
    QSignalSpy shown(&reader, &DocumentReader::pageShown);
    return shown.wait(20000) && !reader.isDrawing();
}

} // namespace

class TestDocumentReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void navigation_data();
    void navigation();
    void zoom_data();
    void zoom();
    void keepsTheLatestPages();
    void firstMatchOnScreen();
    void refusedAtOnce_data();
    void refusedAtOnce();

private:
    QTemporaryDir m_folder;
    QString m_reading; // doc/lecture.pdf
};

void TestDocumentReader::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(QDir(m_folder.path()).mkpath(u"doc"_s));
    m_reading = m_folder.filePath(u"doc/lecture.pdf"_s);
    QVERIFY(testing::writeTextPdf(m_reading, readingPages()));
    QVERIFY(testing::writeTextPdf(m_folder.filePath(u"doc/six.pdf"_s),
                                  {u"un"_s, u"deux"_s, u"trois"_s, u"quatre"_s, u"cinq"_s, u"six"_s}));
    QVERIFY(testing::writeTextPdf(m_folder.filePath(u"dehors.pdf"_s), {u"Le béton d'ailleurs."_s}));
}

void TestDocumentReader::navigation_data()
{
    // Steps: M next match, m previous match, P next page, p previous page.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("match");
    QTest::newRow("opens at the first match") << QString() << 2 << 0;
    QTest::newRow("next match on the same page") << u"M"_s << 2 << 1;
    QTest::newRow("next match on a later page") << u"MM"_s << 4 << 2;
    QTest::newRow("next match after the last: the first") << u"MMM"_s << 2 << 0;
    QTest::newRow("previous match before the first: the last") << u"m"_s << 4 << 2;
    QTest::newRow("a page without a match") << u"P"_s << 3 << -1;
    QTest::newRow("next match from a page without") << u"PM"_s << 4 << 2;
    QTest::newRow("previous match from a page without") << u"Pm"_s << 2 << 1;
    QTest::newRow("a page with a match makes it current") << u"PP"_s << 4 << 2;
    QTest::newRow("previous page") << u"p"_s << 1 << -1;
    QTest::newRow("no page before the first") << u"pp"_s << 1 << -1;
    QTest::newRow("no page after the last") << u"MMPP"_s << 4 << 2;
}

void TestDocumentReader::navigation()
{
    QFETCH(QString, steps);
    QFETCH(int, page);
    QFETCH(int, match);
    DocumentReader reader;
    reader.setReferenceFolder(m_folder.path());
    // As the quick search asks: the word folded, and as typed.
    reader.open(m_reading, PdfPreview::wordsOf(u"Béton"_s));
    QVERIFY(settled(reader));
    QVERIFY2(reader.message().isEmpty(), qPrintable(reader.message()));
    QCOMPARE(reader.pageCount(), 4);
    QList<int> pages;
    for (const kelvane::PageMark &mark : reader.matches())
        pages << mark.page;
    QCOMPARE(pages, (QList<int>{2, 2, 4}));
    // Top to bottom on their page.
    QVERIFY(reader.matches().at(0).box.top() < reader.matches().at(1).box.top());

    for (const QChar step : steps) {
        if (step == u'M')
            reader.nextMatch();
        else if (step == u'm')
            reader.previousMatch();
        else if (step == u'P')
            reader.nextPage();
        else
            reader.previousPage();
        QVERIFY(settled(reader));
    }
    QCOMPARE(reader.page(), page);
    QCOMPARE(reader.currentMatch(), match);
    QVERIFY2(reader.message().isEmpty(), qPrintable(reader.message()));
    QVERIFY(!reader.image().isNull());
    const int onPage = int(std::count_if(reader.matches().cbegin(), reader.matches().cend(),
                                         [page](const kelvane::PageMark &mark) { return mark.page == page; }));
    QCOMPARE(reader.pageMarks().size(), onPage);
    // The current match lies on the image shown, where the page has it.
    const QRectF box = reader.matchInImage();
    QCOMPARE(box.isEmpty(), match < 0);
    if (match >= 0)
        QVERIFY(QRectF(reader.image().rect()).contains(box));
}

void TestDocumentReader::zoom_data()
{
    // Steps: + in, - out, = fit width.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("drawings"); // children started, the first page's included
    QTest::newRow("in") << u"+"_s << 1.25 << 2;
    QTest::newRow("in twice") << u"++"_s << 1.5625 << 3;
    QTest::newRow("out") << u"-"_s << 0.8 << 2;
    QTest::newRow("back to a width drawn: no child") << u"+-"_s << 1.0 << 2;
    QTest::newRow("fit width") << u"++="_s << 1.0 << 3;
    QTest::newRow("no more than the most") << u"++++++++"_s << DocumentReader::kMaxZoom << 8;
    QTest::newRow("no less than the least") << u"--------"_s << DocumentReader::kMinZoom << 8;
}

void TestDocumentReader::zoom()
{
    QFETCH(QString, steps);
    QFETCH(double, zoom);
    QFETCH(int, drawings);
    DocumentReader reader;
    reader.setReferenceFolder(m_folder.path());
    reader.setViewportWidth(400);
    reader.open(m_reading, {u"béton"_s});
    QVERIFY(settled(reader));
    for (const QChar step : steps) {
        if (step == u'+')
            reader.zoomIn();
        else if (step == u'-')
            reader.zoomOut();
        else
            reader.fitWidth();
        QVERIFY(settled(reader));
    }
    QCOMPARE(reader.zoom(), zoom);
    QCOMPARE(reader.drawings(), drawings);
    QVERIFY2(reader.message().isEmpty(), qPrintable(reader.message()));
    // Drawn as wide as the zoom asks, the match still where it was.
    QVERIFY2(qAbs(reader.image().width() - qRound(400 * zoom)) <= 2,
             qPrintable(QString::number(reader.image().width())));
    QCOMPARE(reader.page(), 2);
    QVERIFY(QRectF(reader.image().rect()).contains(reader.matchInImage()));
}

void TestDocumentReader::keepsTheLatestPages()
{
    DocumentReader reader;
    reader.setReferenceFolder(m_folder.path());
    reader.open(m_folder.filePath(u"doc/six.pdf"_s), {u"quatre"_s}, 1);
    QVERIFY(settled(reader));
    QCOMPARE(reader.pageCount(), 6);
    for (int page = 2; page <= 6; ++page) {
        reader.goToPage(page);
        QVERIFY(settled(reader));
    }
    QCOMPARE(reader.drawings(), 6);
    // Pages 3 to 6 are kept, drawn again on no account.
    reader.goToPage(3);
    QVERIFY(!reader.isDrawing());
    QCOMPARE(reader.page(), 3);
    QVERIFY(!reader.image().isNull());
    reader.nextMatch(); // to page 4
    QVERIFY(!reader.isDrawing());
    QCOMPARE(reader.page(), 4);
    QCOMPARE(reader.drawings(), 6);
    // Page 1 is no longer kept.
    reader.goToPage(1);
    QVERIFY(reader.isDrawing());
    QVERIFY(settled(reader));
    QCOMPARE(reader.drawings(), 7);
    QCOMPARE(reader.image().isNull(), false);
}

void TestDocumentReader::firstMatchOnScreen()
{
    PdfPreview preview;
    preview.resize(420, 320);
    preview.setReferenceFolder(m_folder.path());
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    QSignalSpy shown(&preview, &PdfPreview::shown);
    preview.showDocument(m_reading, u"beton"_s);
    QVERIFY(shown.wait(20000));
    QWidget *viewport = preview.findChild<QScrollArea *>()->viewport();
    QScrollBar *vertical = preview.findChild<QScrollArea *>()->verticalScrollBar();
    // Low on its page: the view had to move down to show it.
    QVERIFY(vertical->value() > 0);
    QVERIFY2(viewport->rect().contains(preview.matchOnScreen()),
             qPrintable(u"%1,%2"_s.arg(preview.matchOnScreen().top()).arg(vertical->value())));

    // F3: the next match, on the same page, then on page 4.
    QTest::keyClick(&preview, Qt::Key_F3);
    QCOMPARE(preview.reader()->currentMatch(), 1);
    QVERIFY(viewport->rect().contains(preview.matchOnScreen()));
    QTest::keyClick(&preview, Qt::Key_F3);
    QCOMPARE(preview.page(), 4);
    QVERIFY(shown.wait(20000));
    QVERIFY(viewport->rect().contains(preview.matchOnScreen()));
    // Shift+F3 back to page 2, drawn already.
    QTest::keyClick(&preview, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(preview.page(), 2);
    QVERIFY(viewport->rect().contains(preview.matchOnScreen()));

    // Ctrl+wheel zooms; a wheel alone scrolls.
    const QPointF centre = QRectF(viewport->rect()).center();
    QWheelEvent up(centre, viewport->mapToGlobal(centre), {}, {0, 120}, Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &up);
    QCOMPARE(preview.reader()->zoom(), DocumentReader::kZoomStep);
    QWheelEvent plain(centre, viewport->mapToGlobal(centre), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &plain);
    QCOMPARE(preview.reader()->zoom(), DocumentReader::kZoomStep);
}

void TestDocumentReader::refusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // empty: shown
    const QString outside = u"le fichier est hors du dossier des documents (doc)"_s;
    QTest::newRow("FIFO") << u"fifo"_s << u"c’est un tube nommé (FIFO)"_s;
    QTest::newRow("link to /dev/zero") << u"zero"_s << outside;
    QTest::newRow("link to a PDF outside doc") << u"outside"_s << outside;
    QTest::newRow("folder named like a PDF") << u"folder"_s << u"c’est un dossier"_s;
    QTest::newRow("missing") << u"missing"_s << u"fichier introuvable"_s;
    QTest::newRow("empty") << u"empty"_s << u"le fichier est vide"_s;
    QTest::newRow("over the size limit") << u"huge"_s << u"fichier trop volumineux pour l’aperçu"_s;
    QTest::newRow("path out of doc") << u"dotdot"_s << outside;
    // As for the indexer: a link that stays inside doc is followed.
    QTest::newRow("link to a PDF inside doc") << u"inside"_s << QString();
}

void TestDocumentReader::refusedAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir dir(folder.path());
    QVERIFY(dir.mkpath(u"doc"_s));
    QVERIFY(testing::writeTextPdf(dir.filePath(u"doc/vrai.pdf"_s), {u"béton"_s}));
    QVERIFY(testing::writeTextPdf(dir.filePath(u"dehors.pdf"_s), {u"béton"_s}));
    QString path = dir.filePath(u"doc/X.pdf"_s);
    const QByteArray name = QFile::encodeName(path);
    if (kind == u"fifo"_s) {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (kind == u"zero"_s) {
        QVERIFY(QFile::link(u"/dev/zero"_s, path));
    } else if (kind == u"outside"_s) {
        QVERIFY(QFile::link(dir.filePath(u"dehors.pdf"_s), path));
    } else if (kind == u"inside"_s) {
        QVERIFY(QFile::link(dir.filePath(u"doc/vrai.pdf"_s), path));
    } else if (kind == u"folder"_s) {
        QVERIFY(dir.mkdir(u"doc/X.pdf"_s));
    } else if (kind == u"empty"_s || kind == u"huge"_s) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sparse: the size is what counts, no byte is read.
        QVERIFY(file.resize(kind == u"huge"_s ? kelvane::pdfpage::kMaxFileBytes + 1 : 0));
    } else if (kind == u"dotdot"_s) {
        path = u"doc/../dehors.pdf"_s; // relative to the reference folder
    }

    DocumentReader reader;
    reader.setReferenceFolder(folder.path());
    QSignalSpy shown(&reader, &DocumentReader::pageShown);
    QElapsedTimer elapsed;
    elapsed.start();
    reader.open(path, {u"béton"_s});
    // Refused on the spot: no child, nothing read, the thread free again.
    QVERIFY2(elapsed.elapsed() < 2000, qPrintable(QString::number(elapsed.elapsed())));
    if (!reason.isEmpty()) {
        QCOMPARE(shown.size(), 1);
        QVERIFY(!reader.isDrawing());
        QCOMPARE(reader.drawings(), 0);
        QCOMPARE(reader.message(), u"Aperçu impossible de %1 : %2."_s.arg(QFileInfo(path).fileName(), reason));
        QVERIFY(reader.image().isNull());
        return;
    }
    QVERIFY(settled(reader));
    QVERIFY2(reader.message().isEmpty(), qPrintable(reader.message()));
    QCOMPARE(reader.matches().size(), 1);
}

QTEST_MAIN(TestDocumentReader)
#include "tst_documentreader.moc"
