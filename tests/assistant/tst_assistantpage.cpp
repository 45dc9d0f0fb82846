// SPDX-License-Identifier: GPL-3.0-or-later
#include "assistant/AssistantPage.h"
#include "assistant/HotSpots.h"
#include "data/DataModule.h"
#include "data/Dataset.h"
#include "data/DocumentOpener.h"
#include "FixtureDatabase.h"
#include "grid/DBPersoGrid.h"
#include "platform/DesktopLauncher.h"
#include "RubricFixture.h"
#include "widgets/ClickLabel.h"
#include "widgets/DBText.h"
#include "widgets/PictureBox.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// Records the files handed to the desktop instead of opening them.
class RecordingLauncher : public DesktopLauncher {
public:
    explicit RecordingLauncher(QStringList *opened) : m_opened(opened) {}
    void open(const QString &path, std::function<void()>) override { m_opened->append(path); }

private:
    QStringList *m_opened;
};

QStringList column(const Dataset &dataset, const QString &field)
{
    QStringList values;
    for (int row = 0; row < dataset.recordCount(); ++row)
        values << dataset.plainStringAt(row, dataset.fieldIndex(field));
    return values;
}

void click(QWidget *widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

void click(QWidget *widget)
{
    click(widget, widget->rect().center());
}

} // namespace

class TestAssistantPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void rubrics_data();
    void rubrics();
    void materiauxHotSpot();
    void thumbnails_data();
    void thumbnails();
    void hiddenLink();
    void generalPictureIgnoresClicks();
    void seventhColumnOpens_data();
    void seventhColumnOpens();
    void searchesOnlyTheModuleItIsGiven();
    void errorKeepsPicturePage();
    void resizeKeepsPlaces();

private:
    QStackedWidget *pages() { return m_page->PageControlAssGrp; }
    void clickCell(int row, int column);

    std::unique_ptr<testing::FixtureDatabase> m_db;
    std::unique_ptr<TdmR> m_module;
    std::unique_ptr<AssistantPage> m_page;
    QStringList m_opened;
};

void TestAssistantPage::initTestCase()
{
    m_db = std::make_unique<testing::FixtureDatabase>(rubricfixture::referentiel());
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_module = std::make_unique<TdmR>();
    m_module->create();
    m_page = std::make_unique<AssistantPage>();
    m_page->setDataModule(m_module.get());
    m_page->resize(1169, 26 + 474 + 85);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    setDesktopLauncher(std::make_unique<RecordingLauncher>(&m_opened));
}

void TestAssistantPage::init()
{
    m_opened.clear();
    pages()->setCurrentIndex(assistant::GeneralPage);
}

void TestAssistantPage::cleanupTestCase()
{
    setDesktopLauncher(nullptr);
    m_page.reset();
    m_module.reset();
    m_db.reset();
}

void TestAssistantPage::rubrics_data()
{
    QTest::addColumn<QString>("hotSpot");
    QTest::addColumn<QStringList>("expected");
    const QStringList rubrics = assistant::rubricColumns();
    for (const assistant::HotSpot &spot : assistant::hotSpots()) {
        if (!spot.rubric.isEmpty())
            QTest::addRow("%s %s", qPrintable(spot.name), qPrintable(spot.rubric))
                << spot.name << rubricfixture::expectedCodes(int(rubrics.indexOf(spot.rubric)));
    }
}

void TestAssistantPage::rubrics()
{
    QFETCH(QString, hotSpot);
    QFETCH(QStringList, expected);
    pages()->setCurrentIndex(assistant::hotSpot(hotSpot)->page);
    PictureBox *box = m_page->hotSpotBox(hotSpot);
    QVERIFY(box && box->isVisible());
    click(box);
    QCOMPARE(pages()->currentIndex(), int(assistant::ResultsPage));
    QCOMPARE(column(*m_module->GQuery, u"CodeDoc"_s), expected);
    QCOMPARE(m_module->GQueryCount->asString(u"nombreEnr"_s), QString::number(expected.size()));
    QCOMPARE(m_page->DBText2->text(), QString::number(expected.size()));
    QCOMPARE(m_page->PersoDBGrid4->model()->rowCount(), expected.size());
}

void TestAssistantPage::materiauxHotSpot()
{
    pages()->setCurrentIndex(assistant::RealisationPage);
    const QString sql = m_module->GQuery->sql();
    click(m_page->hotSpotBox(u"Puce30"_s));
    QCOMPARE(pages()->currentIndex(), int(assistant::MateriauxPage));
    QCOMPARE(m_module->GQuery->sql(), sql);
}

void TestAssistantPage::thumbnails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");
    QTest::newRow("Image7") << u"Image7"_s << 0;
    QTest::newRow("Image12") << u"Image12"_s << 1;
    QTest::newRow("Image13") << u"Image13"_s << 2;
    QTest::newRow("Image8") << u"Image8"_s << 3;
    QTest::newRow("Image17") << u"Image17"_s << 4;
    QTest::newRow("Image6") << u"Image6"_s << 6;
}

void TestAssistantPage::thumbnails()
{
    QFETCH(QString, name);
    QFETCH(int, page);
    m_page->LancerRechAssistantGraph(u"PrAcier"_s);
    QCOMPARE(pages()->currentIndex(), int(assistant::ResultsPage));
    auto *thumbnail = m_page->Panel2->findChild<PictureBox *>(name);
    QVERIFY(thumbnail);
    // A point of the thumbnail inside the strip, which clips it.
    const QPoint inStrip(thumbnail->x() + 60, 40);
    click(thumbnail, thumbnail->mapFrom(m_page->Panel2, inStrip));
    QCOMPARE(pages()->currentIndex(), page);
}

void TestAssistantPage::hiddenLink()
{
    ClickLabel *link = m_page->Label14;
    QCOMPARE(link->geometry(), QRect(207, 406, 63, 13));
    QCOMPARE(link->text(), QString(21, u' '));
    click(link);
    QCOMPARE(pages()->currentIndex(), int(assistant::RealisationPage));
}

void TestAssistantPage::generalPictureIgnoresClicks()
{
    const QString sql = m_module->GQuery->sql();
    click(m_page->Image5, {20, 20});
    click(m_page->Image5);
    QCOMPARE(pages()->currentIndex(), int(assistant::GeneralPage));
    QCOMPARE(m_module->GQuery->sql(), sql);
}

void TestAssistantPage::clickCell(int row, int column)
{
    TPersoDBGrid *grid = m_page->PersoDBGrid4;
    grid->scrollTo(grid->model()->index(row, column));
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

void TestAssistantPage::seventhColumnOpens_data()
{
    QTest::addColumn<bool>("moved");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("opens");
    const char *titles[] = {"Réf. doc", "Intitulé Doc", "Année Edition", "Nature Doc", "Type Doc",
                            "Contenu Doc", "Lecture Doc"};
    for (int c = 0; c < 7; ++c)
        QTest::addRow("%s", titles[c]) << false << c << (c == 6);
    // "Intitulé Doc" dragged into seventh place.
    QTest::newRow("moved: Intitulé Doc") << true << 1 << true;
    QTest::newRow("moved: Lecture Doc") << true << 6 << false;
    QTest::newRow("moved: Contenu Doc") << true << 5 << false;
}

void TestAssistantPage::seventhColumnOpens()
{
    QFETCH(bool, moved);
    QFETCH(int, column);
    QFETCH(bool, opens);
    m_page->Puce1Click(); // BOTH, R00
    QCOMPARE(pages()->currentIndex(), int(assistant::ResultsPage));
    QHeaderView *titles = m_page->PersoDBGrid4->horizontalHeader();
    if (moved)
        titles->moveSection(titles->visualIndex(1), 6);
    clickCell(0, column);
    if (moved)
        titles->moveSection(titles->visualIndex(1), 1);
    QCOMPARE(m_opened, opens ? QStringList{documentPath(u"BOTH"_s)} : QStringList{});
}

void TestAssistantPage::searchesOnlyTheModuleItIsGiven()
{
    // The program's data module exists, but this page has been given none:
    // its results show nothing and a hot spot searches nowhere.
    QCOMPARE(dmR, m_module.get());
    AssistantPage page;
    page.show();
    page.PageControlAssGrp->setCurrentIndex(assistant::RealisationPage);
    QVERIFY(!page.PersoDBGrid4->dataSet());
    click(page.hotSpotBox(u"Puce37"_s));
    QCOMPARE(page.PageControlAssGrp->currentIndex(), int(assistant::RealisationPage));
    QCOMPARE(page.DBText2->text(), QString());
}

void TestAssistantPage::errorKeepsPicturePage()
{
    // The same reference without the "Tuile" rubric column.
    QList<jet4::Table> tables = fixtures::tables(rubricfixture::referentiel());
    jet4::Table &principal = tables.last();
    QCOMPARE(principal.name, u"RTableprincip"_s);
    qsizetype removed = -1;
    for (qsizetype c = 0; c < principal.columns.size(); ++c) {
        if (principal.columns.at(c).name == u"PrNTuile"_s)
            removed = c;
    }
    QVERIFY(removed >= 0);
    principal.columns.removeAt(removed);
    for (jet4::Row &row : principal.rows)
        row.removeAt(removed);
    QTemporaryDir dir;
    QString error;
    QVERIFY2(jet4::writeDatabase(dir.filePath(u"Referentiel.mdb"_s), tables, &error), qPrintable(error));
    TdmR broken;
    broken.create(dir.filePath(u"Referentiel.mdb"_s));

    AssistantPage page;
    page.setDataModule(&broken);
    page.show();
    page.PageControlAssGrp->setCurrentIndex(assistant::RealisationPage);
    QString boxText;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&boxText] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxText = box->text();
            box->done(QMessageBox::Ok);
        }
    });
    watcher.start(10);
    click(page.hotSpotBox(u"Puce37"_s));
    watcher.stop();
    QCOMPARE(boxText, u"Le champ « PrNTuile » n'est pas une colonne de la table RTableprincip."_s);
    QCOMPARE(page.PageControlAssGrp->currentIndex(), int(assistant::RealisationPage));
}

void TestAssistantPage::resizeKeepsPlaces()
{
    const QSize size(1500, 720);
    m_page->resize(size);
    QCoreApplication::processEvents();
    QCOMPARE(m_page->Panel2->geometry(), QRect(0, size.height() - 85, size.width(), 85));
    QCOMPARE(m_page->PageControlAssGrp->geometry(), QRect(0, 0, size.width(), size.height() - 85));
    QCOMPARE(m_page->Panel4->geometry(), QRect(0, 0, size.width(), 26));

    const QWidget *page = pages()->currentWidget();
    const QSize pageSize = page->size();
    QCOMPARE(pageSize, QSize(size.width(), size.height() - 85 - 26));
    for (const QString &name : {u"Puce1"_s, u"Puce4"_s}) {
        const assistant::HotSpot *spot = assistant::hotSpot(name);
        const QPointF fraction((spot->topLeft.x() + 8) / 1169.0, (spot->topLeft.y() + 8) / 474.0);
        const QRect box = m_page->hotSpotBox(name)->geometry();
        QCOMPARE(box.size(), QSize(16, 16));
        QVERIFY(qAbs(box.x() + 8 - fraction.x() * pageSize.width()) <= 1);
        QVERIFY(qAbs(box.y() + 8 - fraction.y() * pageSize.height()) <= 1);
    }
    QCOMPARE(m_page->Label14->pos(), QPoint(207, 406));
    m_page->Image5->grab();
    QCOMPARE(m_page->Image5->shownPixmap().size(), QSize(800, 596).scaled(pageSize, Qt::KeepAspectRatio));
}

QTEST_MAIN(TestAssistantPage)
#include "tst_assistantpage.moc"
