// SPDX-License-Identifier: GPL-3.0-or-later
// The page drawer's answer as the reader takes it: a page with its marks,
// the child's own reason, and every answer off the protocol refused.
#include "fulltext/PageAnswer.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

using namespace Qt::StringLiterals;
using kelvane::PageAnswer;

namespace {

// Builds a white PNG of the given size, the image each well-formed answer carries.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Lays out an answer: the head line, the mark lines as given (each already ending in a newline), a
// line with the image's byte count, then the PNG bytes.
QByteArray answer(const QByteArray &head, const QByteArray &marks, const QByteArray &image)
{
    return head + '\n' + marks + QByteArray::number(image.size()) + '\n' + image;
}

} // namespace

class TestPageAnswer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
};

void TestPageAnswer::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("broken");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("marks");
    const QByteArray page = png(60, 80);
    const QByteArray twoMarks = "2 10 20 30 8\n3 10 40 30 8\n";
    // After the version and OK the head gives the page count, the page drawn, the page size in
    // points and the number of marks; each mark line gives a page and a box.
    QTest::newRow("a page and its marks") << answer("KELVANE-PAGE 2 OK 3 2 595 842 2", twoMarks, page) << false
                                          << QString() << 2;
    QTest::newRow("no mark") << answer("KELVANE-PAGE 2 OK 1 1 595 842 0", {}, page) << false << QString() << 0;
    // An ERR head with a reason is not broken: the reason becomes the error and no page is read.
    QTest::newRow("the child's reason") << QByteArray("KELVANE-PAGE 2 ERR structure PDF illisible\n") << false
                                        << u"structure PDF illisible"_s << 0;
    QTest::newRow("an older drawer") << answer("KELVANE-PAGE 1 OK 3 2", {}, page) << true << QString() << 0;
    QTest::newRow("nothing") << QByteArray() << true << QString() << 0;
    QTest::newRow("ERR without a reason") << QByteArray("KELVANE-PAGE 2 ERR \n") << true << QString() << 0;
    QTest::newRow("page drawn past the count")
        << answer("KELVANE-PAGE 2 OK 3 4 595 842 0", {}, page) << true << QString() << 0;
    // The count says two pages, yet the second mark is on page 3.
    QTest::newRow("mark on a page past the count")
        << answer("KELVANE-PAGE 2 OK 2 2 595 842 2", twoMarks, page) << true << QString() << 0;
    QTest::newRow("fewer marks than said")
        << answer("KELVANE-PAGE 2 OK 3 2 595 842 3", twoMarks, page) << true << QString() << 0;
    QTest::newRow("mark not a number")
        << answer("KELVANE-PAGE 2 OK 3 2 595 842 1", "2 10 nan 30 8\n", page) << true << QString() << 0;
    QTest::newRow("page of no size") << answer("KELVANE-PAGE 2 OK 3 2 0 842 0", {}, page) << true << QString() << 0;
    QTest::newRow("more marks than allowed")
        << answer("KELVANE-PAGE 2 OK 3 2 595 842 20001", {}, page) << true << QString() << 0;
    QTest::newRow("bytes after the image")
        << answer("KELVANE-PAGE 2 OK 3 2 595 842 0", {}, page) + "x" << true << QString() << 0;
    QTest::newRow("not a PNG") << answer("KELVANE-PAGE 2 OK 3 2 595 842 0", {}, "GIF89a") << true << QString() << 0;
    QTest::newRow("image wider than allowed")
        << answer("KELVANE-PAGE 2 OK 3 2 595 842 0", {}, png(6001, 2)) << true << QString() << 0;
}

void TestPageAnswer::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, broken);
    QFETCH(QString, error);
    QFETCH(int, marks);
    const PageAnswer parsed = PageAnswer::parse(bytes);
    QCOMPARE(parsed.broken, broken);
    QCOMPARE(parsed.error, error);
    // ok holds exactly when the answer is neither broken nor an error.
    QCOMPARE(parsed.ok(), !broken && error.isEmpty());
    // Refused answers and the child's errors carry nothing further to check.
    if (!parsed.ok())
        return;
    QCOMPARE(parsed.marks.size(), marks);
    QCOMPARE(parsed.image.size(), QSize(60, 80));
    QCOMPARE(parsed.points, QSizeF(595, 842));
    // The second mark is checked because it lies on page 3, with its box at 10, 40, 30 by 8.
    if (marks > 0) {
        QCOMPARE(parsed.marks.at(1).page, 3);
        QCOMPARE(parsed.marks.at(1).box, QRectF(10, 40, 30, 8));
    }
}

QTEST_MAIN(TestPageAnswer)
#include "tst_pageanswer.moc"
