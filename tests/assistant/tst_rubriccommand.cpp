// SPDX-License-Identifier: GPL-3.0-or-later
#include "assistant/HotSpots.h"
#include "FixtureDatabase.h"
#include "query/RubricCommand.h"
#include "RubricFixture.h"

#include <QBuffer>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestRubricCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void lists_data();
    void lists();
    void refusedName();

private:
    std::unique_ptr<testing::FixtureDatabase> m_db;
};

void TestRubricCommand::initTestCase()
{
    m_db = std::make_unique<testing::FixtureDatabase>(rubricfixture::referentiel());
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
}

void TestRubricCommand::lists_data()
{
    QTest::addColumn<QString>("rubric");
    QTest::addColumn<QStringList>("codes");
    const QStringList rubrics = kelvane::assistant::rubricColumns();
    QTest::newRow("two rubrics, two natures") << rubrics.at(0) << rubricfixture::expectedCodes(0);
    QTest::newRow("newest first") << rubrics.at(2) << rubricfixture::expectedCodes(2);
    QTest::newRow("no lookup first") << rubrics.at(3) << rubricfixture::expectedCodes(3);
    QTest::newRow("nobody") << rubrics.at(25) << QStringList{};
}

void TestRubricCommand::lists()
{
    QFETCH(QString, rubric);
    QFETCH(QStringList, codes);
    QBuffer output, errors;
    output.open(QIODevice::WriteOnly);
    errors.open(QIODevice::WriteOnly);
    QCOMPARE(kelvane::rubricCommand(rubric, output, errors), 0);

    QStringList lines = QString::fromLatin1(output.data()).split(u"\r\n"_s);
    QCOMPARE(lines.takeLast(), QString());
    QVERIFY(lines.takeFirst().startsWith(u"CodeDoc;"_s));
    QStringList found;
    for (const QString &line : lines)
        found << line.section(u';', 0, 0);
    QCOMPARE(found, codes);
    QCOMPARE(errors.data(), u"count=%1\n"_s.arg(codes.size()).toUtf8());
}

void TestRubricCommand::refusedName()
{
    QBuffer output, errors;
    output.open(QIODevice::WriteOnly);
    errors.open(QIODevice::WriteOnly);
    QVERIFY(kelvane::rubricCommand(u"PrMateriaux"_s, output, errors) != 0);
    QVERIFY(output.data().isEmpty());
    QCOMPARE(QString::fromUtf8(errors.data()), u"« PrMateriaux » n'est pas une rubrique de l'assistant graphique.\n"_s);
}

QTEST_GUILESS_MAIN(TestRubricCommand)
#include "tst_rubriccommand.moc"
