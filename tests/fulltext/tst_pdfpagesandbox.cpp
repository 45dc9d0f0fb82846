// SPDX-License-Identifier: GPL-3.0-or-later
// The page drawer in its sandbox: it still draws PDFs, with their embedded
// fonts, the system's fonts they only name, their images, in threads for a
// wide page; and code run through a fault of poppler's could read no file
// of the user's or the system's beyond the fonts and libraries, change no
// file, start no program, reach no network and touch no other process.
// The probes run in the drawer's test build (never installed), which does
// what --probe= asks once confined, in place of drawing.
#include "TestPdf.h"

#include "fulltext/pdfpage/PdfPageProtocol.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLibraryInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestPdfPageSandbox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void draws_data();
    void draws();
    void confined_data();
    void confined();

private:
    QTemporaryDir m_dir;
    int m_listener = -1;
    int m_port = 0;
};

namespace {

const QByteArray PageHead = QByteArray(kelvane::pdfpage::kMagic) + ' ';

struct Drawing {
    QString error; // empty when drawn
    int marks = 0;
    QImage image;
};

// passed: a descriptor the drawer inherits (the PDF), or -1.
QByteArray runDrawer(const QString &program, const QStringList &arguments, const QByteArray &request, int passed = -1)
{
    QProcess drawer;
    drawer.setChildProcessModifier([passed] {
        if (passed >= 0)
            ::fcntl(passed, F_SETFD, 0);
    });
    drawer.start(program, arguments);
    drawer.write(request);
    drawer.closeWriteChannel();
    if (!drawer.waitForFinished(240000)) {
        drawer.kill();
        drawer.waitForFinished();
        return "pas de fin";
    }
    if (drawer.exitStatus() != QProcess::NormalExit)
        return "arrêté par un signal";
    return drawer.readAllStandardOutput();
}

Drawing failed(const QString &error)
{
    Drawing drawing;
    drawing.error = error;
    return drawing;
}

Drawing draw(const QString &pdfPath, int width, const QString &word)
{
    QFile file(pdfPath);
    if (!file.open(QIODevice::ReadOnly))
        return failed(u"illisible : "_s + pdfPath);
    // Page 1, marks of that page only, one word. Its own time limit is left
    // far: a busy machine must not stop it.
    const QByteArray request = "1\n" + QByteArray::number(width) + "\n0\n1\n" + word.toUtf8() + '\n';
    const int fd = file.handle();
    const QByteArray answer = runDrawer(QStringLiteral(KELVANE_PDFPAGE),
                                        {u"--max-seconds=600"_s, u"--fd="_s + QString::number(fd)}, request, fd);
    const qsizetype end = answer.indexOf('\n');
    const QList<QByteArray> head = answer.left(end).split(' ');
    if (!answer.startsWith(PageHead + "OK ") || head.size() != 8)
        return failed(QString::fromUtf8(answer.left(200)));
    Drawing drawing;
    drawing.marks = head.at(7).toInt();
    qsizetype pos = end + 1;
    for (int i = 0; i < drawing.marks; ++i)
        pos = answer.indexOf('\n', pos) + 1;
    const qsizetype sizeEnd = answer.indexOf('\n', pos);
    const QByteArray png = answer.mid(sizeEnd + 1);
    if (png.size() != answer.mid(pos, sizeEnd - pos).toLongLong() || !drawing.image.loadFromData(png, "PNG"))
        return failed(u"image illisible"_s);
    return drawing;
}

// Pixels clearly darker than the paper: the drawn text.
int darkPixels(const QImage &image)
{
    int count = 0;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            count += line[x] < 100 ? 1 : 0;
    }
    return count;
}

// A page that names Helvetica without embedding it: poppler asks
// fontconfig for a system font that stands in, and reads its file.
bool writeNamedFontPdf(const QString &path)
{
    const QByteArray content = "BT /F1 48 Tf 40 380 Td (Beton arme) Tj ET";
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 420 460] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : std::as_const(offsets))
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size();
}

// A page holding a red picture, with a line of text under it.
bool writeImagePdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(220, 20, 20));
    painter.drawImage(QRect(100, 100, 300, 200), picture);
    painter.setFont(QFont(u"DejaVu Sans"_s, 14));
    painter.drawText(QPoint(100, 340), u"Coupe du béton"_s);
    return painter.end();
}

QString probe(const QString &request)
{
    const QByteArray answer = runDrawer(QStringLiteral(KELVANE_PDFPAGE_PROBE), {u"--probe="_s + request}, {});
    if (!answer.startsWith(PageHead + "ERR "))
        return QString::fromUtf8(answer.left(200));
    return QString::fromUtf8(answer.mid(PageHead.size() + 4)).trimmed();
}

} // namespace

void TestPdfPageSandbox::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(testing::writeTextPdf(m_dir.filePath(u"ligatures.pdf"_s),
                                  {u"Efficace affluence : la fière fiche d’un office"_s}));
    QVERIFY(writeNamedFontPdf(m_dir.filePath(u"helvetica.pdf"_s)));
    QVERIFY(writeImagePdf(m_dir.filePath(u"image.pdf"_s)));

    // Any process of this user may trace this one and a socket listens
    // here: what keeps the probe from them is the sandbox alone.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    QVERIFY(m_listener >= 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    QVERIFY(::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    QVERIFY(::listen(m_listener, 4) == 0);
    QVERIFY(::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) == 0);
    m_port = ntohs(address.sin_port);
}

void TestPdfPageSandbox::cleanupTestCase()
{
    if (m_listener >= 0)
        ::close(m_listener);
}

void TestPdfPageSandbox::draws_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("word"); // marked at least once
    QTest::addColumn<bool>("red");     // the picture shows in the middle

    const QString sample = QStringLiteral(KELVANE_SAMPLE_DIR) + u"/doc"_s;
    const QStringList samples = QDir(sample).entryList({u"*.pdf"_s}, QDir::Files, QDir::Name);
    QVERIFY2(samples.size() >= 3, qPrintable(sample));
    for (qsizetype i : {qsizetype(0), samples.size() / 2, samples.size() - 1})
        QTest::newRow(qPrintable(u"sample "_s + samples.at(i)))
            << sample + u'/' + samples.at(i) << 800 << QString() << false;
    QTest::newRow("embedded font, ligatures") << m_dir.filePath(u"ligatures.pdf"_s) << 800 << u"fière"_s << false;
    QTest::newRow("font named, not embedded") << m_dir.filePath(u"helvetica.pdf"_s) << 800 << u"beton"_s << false;
    QTest::newRow("picture") << m_dir.filePath(u"image.pdf"_s) << 800 << u"coupe"_s << true;
    // Qt converts an image this large in several threads.
    QTest::newRow("picture, wide") << m_dir.filePath(u"image.pdf"_s) << 3000 << u"coupe"_s << true;
}

void TestPdfPageSandbox::draws()
{
    QFETCH(QString, path);
    QFETCH(int, width);
    QFETCH(QString, word);
    QFETCH(bool, red);

    const Drawing drawing = draw(path, width, word);
    QVERIFY2(drawing.error.isEmpty(), qPrintable(drawing.error));
    // As wide as asked, unless its longer side would pass 6000 pixels.
    const int longer = qMax(drawing.image.width(), drawing.image.height());
    QVERIFY(longer <= 6002);
    QVERIFY(qAbs(drawing.image.width() - width) <= 2 || longer >= 5998);
    QVERIFY2(darkPixels(drawing.image) > 200, "no text drawn");
    if (!word.isEmpty())
        QVERIFY(drawing.marks >= 1);
    if (red) {
        // The picture spans 100 to 400 points across, 100 to 300 down.
        const double scale = drawing.image.width() / 595.0;
        const QColor middle = drawing.image.pixelColor(int(250 * scale), int(200 * scale));
        QVERIFY2(middle.red() > 180 && middle.green() < 80 && middle.blue() < 80, qPrintable(middle.name()));
    }
}

void TestPdfPageSandbox::confined_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("allowed");

    const QString existing = m_dir.filePath(u"existant.txt"_s);
    const QString parent = QString::number(getpid());
    QTest::newRow("read the font settings") << u"open:/etc/fonts/fonts.conf"_s << true;
    QTest::newRow("list the fonts") << u"list:/usr/share/fonts"_s << true;
    QTest::newRow("list Qt's plugins") << u"list:"_s + QLibraryInfo::path(QLibraryInfo::PluginsPath) << true;
    QTest::newRow("list the user's folder") << u"list:"_s + m_dir.path() << false;
    QTest::newRow("start a thread") << u"thread:"_s << true;
    QTest::newRow("read /etc/passwd") << u"open:/etc/passwd"_s << false;
    QTest::newRow("read a file of the user's") << u"open:"_s + existing << false;
    QTest::newRow("create a file") << u"create:"_s + m_dir.filePath(u"nouveau.txt"_s) << false;
    QTest::newRow("write a file") << u"write:"_s + existing << false;
    QTest::newRow("make a folder") << u"mkdir:"_s + m_dir.filePath(u"dossier"_s) << false;
    QTest::newRow("remove a file") << u"unlink:"_s + existing << false;
    QTest::newRow("rename a file") << u"rename:"_s + existing << false;
    QTest::newRow("change a file's mode") << u"chmod:"_s + existing << false;
    QTest::newRow("connect to a local port") << u"connect:"_s + QString::number(m_port) << false;
    QTest::newRow("run a program") << u"exec:/bin/true"_s << false;
    QTest::newRow("start a process") << u"fork:"_s << false;
    QTest::newRow("trace its parent") << u"ptrace:"_s + parent << false;
    QTest::newRow("signal its parent") << u"kill:"_s + parent << false;
}

void TestPdfPageSandbox::confined()
{
    QFETCH(QString, request);
    QFETCH(bool, allowed);

    const QString existing = m_dir.filePath(u"existant.txt"_s);
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write("contenu"), 7);
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));

    const QString answer = probe(request);
    if (allowed)
        QCOMPARE(answer, u"permis"_s);
    else
        QVERIFY2(answer.startsWith(u"refusé : "_s), qPrintable(answer));

    // Nothing happened behind a refusal either.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("contenu"));
    QCOMPARE(file.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::WriteGroup), QFile::Permissions());
    QVERIFY(!QFile::exists(existing + u".renamed"_s));
    QVERIFY(!QFile::exists(m_dir.filePath(u"nouveau.txt"_s)));
    QVERIFY(!QFile::exists(m_dir.filePath(u"dossier"_s)));
    QCOMPARE(::accept(m_listener, nullptr, nullptr), -1);
}

QTEST_MAIN(TestPdfPageSandbox)
#include "tst_pdfpagesandbox.moc"
