// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Dataset.h"
#include "data/DataSource.h"
#include "grid/DBPersoGrid.h"
#include "grid/GridNotice.h"
#include "grid/PersoEdit.h"
#include "GridTestDatabase.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// Active-title background, descending-arrow colour and ascending-arrow colour, as titleClicks and
// arrowIn read them from the screen.
const QColor navy(0, 0, 128);
const QColor grey(128, 128, 128);
const QColor white(255, 255, 255);
// Odd-row colour set in init, default even-row colour, and the current cell's background checked
// in stripes.
const QColor moneyGreen(192, 220, 192);
const QColor cream(255, 251, 240);
const QColor blue(0, 0, 255);

// Logical column indices, in the order init's setColumns lists the fields.
enum Col { Code, Title, Ref, Type, Year, Version, Link };

// WCAG 2's relative luminance and contrast ratio.
double luminance(const QColor &colour)
{
    // Each sRGB channel is linearised, then weighted by how bright it looks: white gives 1.0,
    // black 0.0.
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    // Always 1 or more, lighter over darker. Black on white gives (1 + 0.05) / (0 + 0.05) = 21,
    // the largest ratio.
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

} // namespace

// Drives a shown grid over the test database's result list with real mouse, key and wheel events:
// stripes, active titles and sorting, the search box, incremental search, tab order and export-end
// feedback.
class TestPersoDBGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void plainStrings();
    void defaultColumns();
    void followsDataSource();
    void stripes_data();
    void stripes();
    void titleClicks_data();
    void titleClicks();
    void titleClickHandlerStopsThere();
    void quickClicksOnTheArrow_data();
    void quickClicksOnTheArrow();
    void newRowsClearTheArrow();
    void returnActsAsACellClick_data();
    void returnActsAsACellClick();
    void cellClick();
    void wheel_data();
    void wheel();
    void wheelWhileSearchBoxHasFocus();
    void titleClickAfterColumnMove();
    void cellClickAfterColumnMove();
    void horizontalPositionKeptOnClick_data();
    void horizontalPositionKeptOnClick();
    void horizontalScrollHidesSearchBox();
    void searchBoxMethods();
    void typedCharacters();
    void locate_data();
    void locate();
    void tabLeavesAtTheEdges_data();
    void tabLeavesAtTheEdges();
    void exportEndColoursKeepTextReadable_data();
    void exportEndColoursKeepTextReadable();
    void exportDoneText_data();
    void exportDoneText();
    void exportEndNotice_data();
    void exportEndNotice();

private:
    kelvane::Dataset *results() { return m_db.module().SQuery; }
    // The search box is the grid's TPersoEdit child, looked up again on each call.
    TPersoEdit *box() { return m_grid->findChild<TPersoEdit *>(); }
    QHeaderView *titles() { return m_grid->horizontalHeader(); }
    void clickTitle(int column);
    void clickCell(int row, int column);
    int arrowIn(int column);
    void narrow();

    // Opened once for the run; init puts the shared result dataset back in query order at its
    // first record.
    GridTestDatabase m_db;
    std::unique_ptr<TPersoDBGrid> m_grid;
};

void TestPersoDBGrid::initTestCase()
{
    QString error;
    QVERIFY2(m_db.open(&error), qPrintable(error));
}

void TestPersoDBGrid::init()
{
    // Clears any sort left by an earlier test and goes to the first record, so position 2 is
    // always the same record, C3.
    results()->setSort({});
    results()->first();
    m_grid = std::make_unique<TPersoDBGrid>();
    m_grid->setObjectName(u"PersoDBGrid2"_s);
    // Odd rows in money green, so stripes can tell them from the cream even rows.
    m_grid->setRow1BackColor(moneyGreen);
    // Red text on the active title, checked in titleClicks against the header's foreground role.
    m_grid->setActiveTitleFontColor(QColor(255, 0, 0));
    m_grid->setTitleClicks(true);
    m_grid->setDataSource(m_db.module().DsSQuery);
    // Seven columns with titles and widths; the Col enum follows this order, and the sections add
    // up to 620 pixels.
    m_grid->setColumns({{u"CodeDoc"_s, u"Code"_s, 60}, {u"IntituléDoc"_s, u"Intitulé"_s, 150},
                        {u"Réfdoc"_s, u"Référence"_s, 80}, {u"TypeDoc"_s, u"Type"_s, 90},
                        {u"AnnéeEdition"_s, u"Année"_s, 60}, {u"DateVersion"_s, u"Version"_s, 120},
                        {u"LienDoc"_s, u"Lien"_s, 60}});
    // narrow() shrinks this width to 300 when a test needs horizontal scrolling; at this height
    // all six rows stay in view.
    m_grid->resize(700, 220);
    m_grid->show();
    // Waits for a real exposed window so grabs, mouse clicks and focus behave as on the desktop.
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    m_grid->activateWindow();
    // Lets activation and pending layout land before the test body runs.
    QCoreApplication::processEvents();
}

void TestPersoDBGrid::cleanup()
{
    m_grid.reset();
}

void TestPersoDBGrid::clickTitle(int column)
{
    // On the arrow box at the right end: the one place of the active title
    // that the search box leaves uncovered.
    const int x = titles()->sectionViewportPosition(column) + titles()->sectionSize(column) - 7;
    QTest::mouseClick(titles()->viewport(), Qt::LeftButton, {}, QPoint(x, titles()->height() / 2));
}

void TestPersoDBGrid::clickCell(int row, int column)
{
    const QRect cell = m_grid->visualRect(m_grid->model()->index(row, column));
    // Four pixels in from the top-left corner: inside the cell and clear of its grid lines.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(4, 4));
}

// Direction of the arrow painted in a title, read from its pixels.
int TestPersoDBGrid::arrowIn(int column)
{
    // Samples sit 9 pixels left of the section's right border, 5 and 11 pixels below the top, with
    // the background read 1 pixel from the border.
    const QImage image = titles()->viewport()->grab().toImage();
    const int right = titles()->sectionViewportPosition(column) + titles()->sectionSize(column) - 1;
    const int top = 1;
    const QColor upper = image.pixelColor(right - 9, top + 5);
    const QColor lower = image.pixelColor(right - 9, top + 11);
    const QColor back = image.pixelColor(right - 1, top + 8);
    // Ascending (1): the upper sample is background and the lower one white, with a non-white
    // background so plain white can't pass. Descending (-1): grey above, background below. None
    // (0): both background.
    if (upper == back && lower == white && back != white)
        return 1;
    if (upper == grey && lower == back)
        return -1;
    if (upper == back && lower == back)
        return 0;
    // Any other drawing returns 99, which matches no expected direction.
    return 99;
}

void TestPersoDBGrid::narrow()
{
    // At 300 pixels the columns no longer fit, so a horizontal scroll bar appears.
    m_grid->resize(300, 220);
    QCoreApplication::processEvents();
}

void TestPersoDBGrid::plainStrings()
{
    const QAbstractItemModel *model = m_grid->model();
    QCOMPARE(model->rowCount(), 6);
    // A date-time with a time shows day, month, year and seconds.
    QCOMPARE(model->data(model->index(1, Version)).toString(), u"02/01/2010 14:30:05"_s);
    // A date without a time shows the date alone.
    QCOMPARE(model->data(model->index(0, Version)).toString(), u"17/05/2003"_s);
    // The year shows without a thousands separator.
    QCOMPARE(model->data(model->index(0, Year)).toString(), u"2003"_s);
    // A line break inside a title stays as it is, CR LF included.
    QCOMPARE(model->data(model->index(1, Title)).toString(), u"ligne 1\r\nligne 2"_s);
    QCOMPARE(model->headerData(Title, Qt::Horizontal).toString(), u"Intitulé"_s);
    QCOMPARE(titles()->sectionSize(Title), 150);
}

void TestPersoDBGrid::defaultColumns()
{
    // An empty column list gives one column per field of the dataset, titled with the field name.
    m_grid->setColumns({});
    const QAbstractItemModel *model = m_grid->model();
    QCOMPARE(model->columnCount(), results()->fieldCount());
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), u"CodeDoc"_s);
    QCOMPARE(model->headerData(14, Qt::Horizontal).toString(), u"MaitriseOeuvre"_s);
}

void TestPersoDBGrid::followsDataSource()
{
    kelvane::DataSource *source = m_db.module().DsSQuery;
    // The grid follows its source: detaching the dataset empties it, and reattaching refills it.
    source->setDataSet(nullptr);
    QCOMPARE(m_grid->model()->rowCount(), 0);
    QCOMPARE(m_grid->dataSet(), nullptr);
    source->setDataSet(results());
    QCOMPARE(m_grid->model()->rowCount(), 6);
    QCOMPARE(m_grid->dataSource(), source);
}

void TestPersoDBGrid::stripes_data()
{
    QTest::addColumn<QString>("sort");
    // The stripes follow the rows on screen, not the records, so a sort keeps the same pattern.
    QTest::newRow("query order") << QString();
    QTest::newRow("after a sort") << u"CodeDoc DESC"_s;
}

void TestPersoDBGrid::stripes()
{
    QFETCH(QString, sort);
    results()->setSort(sort);
    // Lets the view repaint after the sort before the grab.
    QCoreApplication::processEvents();
    const QImage image = m_grid->viewport()->grab().toImage();
    const auto colorAt = [&](int row, int column) {
        const QRect cell = m_grid->visualRect(m_grid->model()->index(row, column));
        // Three pixels in from the cell's right and two below its top: clear of the text and the
        // grid lines.
        return image.pixelColor(cell.right() - 3, cell.top() + 2);
    };
    const int current = results()->position();
    for (int row = 0; row < 6; ++row) {
        // The current row is skipped here; its cells are checked below.
        if (row == current)
            continue;
        QCOMPARE(colorAt(row, Year), row % 2 == 0 ? moneyGreen : cream);
    }
    // The current cell is in its own colours whatever its stripe.
    QCOMPARE(colorAt(current, Code), blue);
    QCOMPARE(colorAt(current, Year), current % 2 == 0 ? moneyGreen : cream);
}

// Code holds the active title at the start, so a first click on it is already on the active one.
// The arrow values are 1 for up, -1 for down and 0 for none.
void TestPersoDBGrid::titleClicks_data()
{
    QTest::addColumn<bool>("withSearchEdit");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<bool>("boxShown");
    QTest::addColumn<int>("arrowColumn");
    QTest::addColumn<int>("arrow");

    // With the box: the first click on the active title shows the box, and later clicks alternate
    // the sort, starting ascending.
    QTest::newRow("first click shows the box") << true << QList<int>{Code} << QString() << true << int(Code) << 0;
    QTest::newRow("second click sorts up")
        << true << QList<int>{Code, Code} << u"CodeDoc ASC"_s << true << int(Code) << 1;
    QTest::newRow("third click sorts down")
        << true << QList<int>{Code, Code, Code} << u"CodeDoc DESC"_s << true << int(Code) << -1;
    QTest::newRow("fourth click sorts up")
        << true << QList<int>{Code, Code, Code, Code} << u"CodeDoc ASC"_s << true << int(Code) << 1;
    QTest::newRow("no box: first click sorts up")
        << false << QList<int>{Code} << u"CodeDoc ASC"_s << false << int(Code) << 1;
    QTest::newRow("no box: second click sorts down")
        << false << QList<int>{Code, Code} << u"CodeDoc DESC"_s << false << int(Code) << -1;
    // Clicking another title only makes it active: no sort, and the box stays hidden.
    QTest::newRow("another title only becomes active")
        << true << QList<int>{Title} << QString() << false << int(Title) << 0;
    // The sort is kept, but the arrow and the box leave Code with the active title.
    QTest::newRow("the arrow leaves with the active title")
        << true << QList<int>{Code, Code, Title} << u"CodeDoc ASC"_s << false << int(Code) << 0;
    // A newly chosen field starts ascending rather than flipping the previous direction.
    QTest::newRow("another field starts up")
        << false << QList<int>{Code, Type, Type} << u"TypeDoc ASC"_s << false << int(Type) << 1;
}

void TestPersoDBGrid::titleClicks()
{
    QFETCH(bool, withSearchEdit);
    QFETCH(QList<int>, clicks);
    QFETCH(QString, sort);
    QFETCH(bool, boxShown);
    QFETCH(int, arrowColumn);
    QFETCH(int, arrow);

    m_grid->setWithSearchEdit(withSearchEdit);
    // Position 2 is record C3; the check below shows it stays current whatever the sort.
    results()->setPosition(2);
    for (int column : clicks)
        clickTitle(column);

    const int last = clicks.last();
    QCOMPARE(results()->sort(), sort);
    // recNo counts from 1 (position 3 is recNo 4 further on); the field is read only when there is
    // a current record, otherwise the empty string fails the comparison.
    QCOMPARE(results()->recNo() > 0 ? results()->asString(u"CodeDoc"_s) : QString(), u"C3"_s);
    QCOMPARE(m_grid->currentIndex().column(), last);
    QCOMPARE(m_grid->model()->headerData(last, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), navy);
    QCOMPARE(m_grid->model()->headerData(last, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
             QColor(255, 0, 0));
    // Any inactive title, Ref or Code, keeps the palette's base background.
    const int other = last == Code ? Ref : Code;
    QCOMPARE(m_grid->model()->headerData(other, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
             m_grid->palette().color(QPalette::Base));

    QCOMPARE(!box()->isHidden(), boxShown);
    if (boxShown) {
        // The box covers the title's section less the 15 pixels left for the arrow, placed in the
        // coordinates of the header's parent.
        const QRect expected(titles()->x() + titles()->sectionViewportPosition(last), titles()->y(),
                             titles()->sectionSize(last) - 15, titles()->height());
        QCOMPARE(box()->geometry(), expected);
        // The box starts out holding the current record's value in the active column.
        QCOMPARE(box()->text(), results()->asString(m_grid->columns().at(last).field));
        QCOMPARE(m_grid->focusWidget(), box());
    }
    QCOMPARE(arrowIn(arrowColumn), arrow);
}

void TestPersoDBGrid::quickClicksOnTheArrow_data()
{
    QTest::addColumn<bool>("withSearchEdit");
    QTest::addColumn<int>("singleClicksFirst");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<int>("arrow");
    // A double-click is two clicks: the sort flips twice.
    QTest::newRow("box shown, double-click sorts up then down") << true << 1 << u"CodeDoc DESC"_s << -1;
    // One click shows the box, the second sorts ascending, and the double-click's two clicks give
    // descending, then ascending.
    QTest::newRow("box shown, click then double-click") << true << 2 << u"CodeDoc ASC"_s << 1;
    // Without a box the double-click's two clicks sort up, then down.
    QTest::newRow("no box, double-click") << false << 0 << u"CodeDoc DESC"_s << -1;
}

void TestPersoDBGrid::quickClicksOnTheArrow()
{
    QFETCH(bool, withSearchEdit);
    QFETCH(int, singleClicksFirst);
    QFETCH(QString, sort);
    QFETCH(int, arrow);
    m_grid->setWithSearchEdit(withSearchEdit);
    for (int i = 0; i < singleClicksFirst; ++i)
        clickTitle(Code);
    // Through the window, as the desktop delivers it: press, release, press
    // (the window system makes it a double-click), release.
    const int x = titles()->sectionViewportPosition(Code) + titles()->sectionSize(Code) - 7;
    const QPoint at = titles()->viewport()->mapTo(m_grid->window(), QPoint(x, titles()->height() / 2));
    // Sent through the window handle, the platform layer produces press, release, double-click and
    // release; the grid must treat the double-click event as a second click.
    QTest::mouseDClick(m_grid->window()->windowHandle(), Qt::LeftButton, {}, at);
    QCOMPARE(results()->sort(), sort);
    QCOMPARE(arrowIn(Code), arrow);
}

void TestPersoDBGrid::newRowsClearTheArrow()
{
    // Without a box, a single click on the active Code title sorts at once.
    m_grid->setWithSearchEdit(false);
    clickTitle(Code);
    QCOMPARE(results()->sort(), u"CodeDoc ASC"_s);
    QCOMPARE(arrowIn(Code), 1);
    // A new query over the same dataset: its rows come in their fixed order.
    results()->close();
    results()->setSql(QString(results()->sql()));
    results()->open();
    // Reopening clears the sort, and the arrow goes with it.
    QCOMPARE(results()->sort(), QString());
    QCOMPARE(arrowIn(Code), 0);
    // The next click starts again at ascending, with its arrow.
    clickTitle(Code);
    QCOMPARE(results()->sort(), u"CodeDoc ASC"_s);
    QCOMPARE(arrowIn(Code), 1);
}

void TestPersoDBGrid::returnActsAsACellClick_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void TestPersoDBGrid::returnActsAsACellClick()
{
    QFETCH(int, key);
    QList<int> clicked;
    connect(m_grid.get(), &TPersoDBGrid::OnCellClick, this, [&](int column) { clicked.append(column); });
    clickTitle(Ref);
    clickTitle(Ref); // the search box shows
    QVERIFY(!box()->isHidden());
    // Focus goes back to the grid so the key reaches the grid, not the box.
    m_grid->setFocus();
    // Row 3 is position 3, hence recNo 4 below.
    m_grid->setCurrentIndex(m_grid->model()->index(3, Ref));
    // Enter comes from the numeric keypad, so it carries KeypadModifier.
    QTest::keyClick(m_grid.get(), Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(clicked, QList<int>{Ref});
    QCOMPARE(results()->recNo(), 4);
    QVERIFY(box()->isHidden()); // as a click on a cell does
    // Other keys still move between the rows.
    QTest::keyClick(m_grid.get(), Qt::Key_Down);
    QCOMPARE(results()->recNo(), 5);
    QCOMPARE(clicked.size(), 1);
}

void TestPersoDBGrid::titleClickHandlerStopsThere()
{
    QList<int> reported;
    // With a handler on OnTitleClick, both clicks are reported and the grid does nothing else: no
    // box after the first, no sort after the second.
    connect(m_grid.get(), &TPersoDBGrid::OnTitleClick, this, [&](int column) { reported << column; });
    clickTitle(Code);
    clickTitle(Code);
    QCOMPARE(reported, (QList<int>{Code, Code}));
    QCOMPARE(results()->sort(), QString());
    QVERIFY(box()->isHidden());
}

void TestPersoDBGrid::cellClick()
{
    // One click on the already active Code title shows the box.
    clickTitle(Code);
    QVERIFY(!box()->isHidden());
    QSignalSpy clicked(m_grid.get(), &TPersoDBGrid::OnCellClick);
    clickCell(3, Ref);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), int(Ref));
    // A click on a cell hides the box, empties it and gives the focus back to the grid.
    QVERIFY(box()->isHidden());
    QVERIFY(box()->text().isEmpty());
    QCOMPARE(m_grid->focusWidget(), m_grid.get());
    QCOMPARE(results()->position(), 3);
    QCOMPARE(m_grid->currentIndex(), m_grid->model()->index(3, Ref));
}

void TestPersoDBGrid::wheel_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("turns");
    QTest::addColumn<int>("position");
    // A negative delta, turning towards the user, moves one record down.
    QTest::newRow("one notch towards the user") << 0 << QList<int>{-120} << 1;
    QTest::newRow("two notches") << 0 << QList<int>{-120, -120} << 2;
    // Each event moves exactly one record whatever its size: -15 and -360 both move by one.
    QTest::newRow("a small step is one record") << 0 << QList<int>{-15} << 1;
    QTest::newRow("a big step is one record") << 0 << QList<int>{-360} << 1;
    QTest::newRow("away from the user") << 4 << QList<int>{120} << 3;
    QTest::newRow("there and back") << 2 << QList<int>{-120, 120} << 2;
    // The position stops at 0 and at 5, the first and last of the six records.
    QTest::newRow("not before the first") << 0 << QList<int>{120} << 0;
    QTest::newRow("not after the last") << 5 << QList<int>{-120} << 5;
}

void TestPersoDBGrid::wheel()
{
    QFETCH(int, start);
    QFETCH(QList<int>, turns);
    QFETCH(int, position);
    results()->setPosition(start);
    const int scrolled = m_grid->verticalScrollBar()->value();
    const QPointF at = m_grid->viewport()->rect().center();
    for (int turn : turns) {
        // Sent straight to the viewport, vertical only, with no scroll phase and no inverted
        // direction.
        QWheelEvent event(at, m_grid->viewport()->mapToGlobal(at), {}, QPoint(0, turn), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_grid->viewport(), &event);
    }
    QCOMPARE(results()->position(), position);
    QCOMPARE(m_grid->currentIndex().row(), position);
    QCOMPARE(m_grid->verticalScrollBar()->value(), scrolled); // all six rows are in view
}

void TestPersoDBGrid::wheelWhileSearchBoxHasFocus()
{
    clickTitle(Code);
    QCOMPARE(m_grid->focusWidget(), box());
    QWheelEvent event(QPointF(5, 5), box()->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    // A wheel turn over the box takes the focus back to the grid, but moves no record and leaves
    // the box shown.
    QApplication::sendEvent(box(), &event);
    QCOMPARE(m_grid->focusWidget(), m_grid.get());
    QCOMPARE(results()->position(), 0);
    QVERIFY(!box()->isHidden());
}

void TestPersoDBGrid::titleClickAfterColumnMove()
{
    // Year moves to the first place on screen; Code keeps logical index 0 but is no longer
    // leftmost.
    titles()->moveSection(titles()->visualIndex(Year), 0);
    // The first click after the move shows no box and doesn't sort: it only makes Code active
    // again.
    clickTitle(Code);
    QVERIFY(box()->isHidden());
    QCOMPARE(results()->sort(), QString());
    clickTitle(Code); // the mark is gone: back to the usual sequence
    QVERIFY(!box()->isHidden());
    clickTitle(Code);
    QCOMPARE(results()->sort(), u"CodeDoc ASC"_s);
}

void TestPersoDBGrid::cellClickAfterColumnMove()
{
    titles()->moveSection(titles()->visualIndex(Year), 0);
    // The box is shown with text before any click.
    m_grid->setPersoEditText(u"kept"_s);
    m_grid->setPersoEditVisibility(true);
    QSignalSpy clicked(m_grid.get(), &TPersoDBGrid::OnCellClick);
    clickCell(1, Code); // in the active column: a cell elsewhere would hide the box anyway
    QCOMPARE(clicked.count(), 1);
    // After the move, the first click in the active column leaves the box and its text; the second
    // one hides the box.
    QCOMPARE(m_grid->getPersoEditText(), u"kept"_s);
    clickCell(2, Code);
    QCOMPARE(clicked.count(), 2);
    QVERIFY(box()->isHidden());
}

void TestPersoDBGrid::horizontalPositionKeptOnClick_data()
{
    QTest::addColumn<bool>("onTitle");
    QTest::newRow("cell") << false;
    QTest::newRow("title") << true;
}

void TestPersoDBGrid::horizontalPositionKeptOnClick()
{
    QFETCH(bool, onTitle);
    narrow();
    // One pixel to the right, so any scroll caused by the click would change this value.
    m_grid->horizontalScrollBar()->setValue(1);
    QCoreApplication::processEvents();
    // The column cut by the right edge: the base view would scroll to it.
    int cut = -1;
    // Finds the first column after the leftmost that runs past the viewport's right edge; left > 0
    // skips a column cut at the left.
    for (int c = 0; c < m_grid->model()->columnCount() && cut < 0; ++c) {
        const int left = m_grid->columnViewportPosition(c);
        if (left > 0 && left + m_grid->columnWidth(c) > m_grid->viewport()->width())
            cut = c;
    }
    QVERIFY(cut > 0);
    const QPoint at(m_grid->columnViewportPosition(cut) + 10, 0); // clear of the resize handle
    if (onTitle) {
        QTest::mouseClick(titles()->viewport(), Qt::LeftButton, {}, at + QPoint(0, titles()->height() / 2));
    } else {
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {},
                          at + QPoint(0, m_grid->rowViewportPosition(1) + 3));
    }
    QTest::qWait(QApplication::doubleClickInterval() + 150); // past the view's delayed auto-scroll
    QCOMPARE(m_grid->currentIndex().column(), cut);
    // Clicking the cut column made it current without scrolling the view to reveal it.
    QCOMPARE(m_grid->horizontalScrollBar()->value(), 1);
}

void TestPersoDBGrid::horizontalScrollHidesSearchBox()
{
    narrow();
    clickTitle(Code);
    QVERIFY(!box()->isHidden());
    // A single scroll step is enough to hide the box.
    m_grid->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QVERIFY(box()->isHidden());
}

void TestPersoDBGrid::searchBoxMethods()
{
    m_grid->setPersoEditText(u"abcdef"_s);
    // While the box is hidden the getter returns nothing, yet the text set is kept and shows once
    // the box is visible.
    QCOMPARE(m_grid->getPersoEditText(), QString()); // hidden box
    m_grid->setPersoEditVisibility(true);
    QCOMPARE(m_grid->getPersoEditText(), u"abcdef"_s);
    // Selection start and length round-trip through the grid's methods.
    m_grid->setPersoEditSelStart(1);
    m_grid->setPersoEditSelLength(3);
    QCOMPARE(m_grid->getPersoEditSelStart(), 1);
    QCOMPARE(m_grid->getPersoEditSelLength(), 3);
    m_grid->setPersoEditFocus();
    QCOMPARE(m_grid->focusWidget(), box());
    m_grid->setPersoEditVisibility(false);
    // Hiding the box makes the getter return nothing again.
    QCOMPARE(m_grid->getPersoEditText(), QString());
}

void TestPersoDBGrid::typedCharacters()
{
    QString typed;
    connect(m_grid.get(), &TPersoDBGrid::OnPersoEditKeyPress, this,
            [&](QKeyEvent *event) { typed += event->text(); });
    // A key sent to the hidden box is neither reported nor typed.
    QTest::keyClick(box(), Qt::Key_X);
    QCOMPARE(typed, QString());
    QVERIFY(box()->text().isEmpty());
    m_grid->setPersoEditVisibility(true);
    m_grid->setPersoEditFocus();
    // Once the box is shown and focused, each character is both reported and typed.
    QTest::keyClicks(box(), u"ab"_s);
    QCOMPARE(typed, u"ab"_s);
    QCOMPARE(box()->text(), u"ab"_s);
}

void TestPersoDBGrid::locate_data()
{
    // Titles in order: "a;b", "ligne 1…", "dit…", "Œuvre…", "Zinc", "Acier";
    // types: "Normes NA" for the first four, "Arrêtés" for the last two.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("enters");
    QTest::addColumn<int>("position");

    // The search starts from the first row, not the current one (2): "z" finds Zinc at 4, and "a"
    // finds "a;b" at 0 rather than Acier at 5.
    QTest::newRow("first row beginning so") << int(Title) << u"z"_s << 0 << 4;
    QTest::newRow("case ignored") << int(Title) << u"ZIN"_s << 0 << 4;
    QTest::newRow("first of several") << int(Title) << u"a"_s << 0 << 0;
    // Each Return goes to the next row that matches after the one found; past the last match it
    // wraps to the first.
    QTest::newRow("enter goes to the next") << int(Title) << u"a"_s << 1 << 5;
    QTest::newRow("enter after the last starts again") << int(Title) << u"a"_s << 2 << 0;
    // In the Type column, "arretes" finds "Arrêtés" at row 4.
    QTest::newRow("accents ignored") << int(Type) << u"arretes"_s << 0 << 4;
    QTest::newRow("ligature typed as is") << int(Title) << u"œuv"_s << 0 << 3;
    QTest::newRow("ligature typed as two letters") << int(Title) << u"OEUV"_s << 0 << 3;
    // "inc" matches nothing, because only the beginning of the value counts; with no match the row
    // stays at 2.
    QTest::newRow("inside a word is not a beginning") << int(Title) << u"inc"_s << 0 << 2;
    QTest::newRow("no row: the current one stays") << int(Title) << u"q"_s << 0 << 2;
}

void TestPersoDBGrid::locate()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(int, enters);
    QFETCH(int, position);
    // The click puts the dataset on row 2 and makes this column current; the search runs in that
    // column.
    clickCell(2, column);
    QCOMPARE(results()->position(), 2);
    m_grid->setPersoEditVisibility(true);
    m_grid->setPersoEditFocus();
    // Emptied so only the characters sent below are searched.
    box()->clear();
    // Typed as the keyboard gives it, letters beyond Latin-1 included.
    for (const QChar c : typed) {
        // Key_unknown with text only: "œ" has no Qt key code, so the grid must work from the
        // event's text.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box(), &press);
    }
    for (int i = 0; i < enters; ++i)
        QTest::keyClick(box(), Qt::Key_Return);
    QCOMPARE(results()->position(), position);
    QCOMPARE(m_grid->currentIndex().row(), position);
    // The box keeps the focus after each move.
    QVERIFY(box()->hasFocus()); // the user goes on typing
}

// Tab walks the cells but leaves the grid past its last cell, Shift+Tab
// before its first: between two other controls the grid is no trap.
void TestPersoDBGrid::tabLeavesAtTheEdges_data()
{
    // Rows vary the direction, first or last row, and whether the cell sits at the visual edge or
    // one cell in; moved tells whether the focus stays in the grid.
    QTest::addColumn<bool>("forward");
    QTest::addColumn<bool>("lastRow");
    QTest::addColumn<bool>("atEdge");
    QTest::addColumn<bool>("moved");
    QTest::newRow("Tab at the last cell") << true << true << true << false;
    QTest::newRow("Tab before the last cell") << true << true << false << true;
    // At the end of an earlier row Tab goes on to the next row and stays in the grid.
    QTest::newRow("Tab at the end of an earlier row") << true << false << true << true;
    QTest::newRow("Shift+Tab at the first cell") << false << false << true << false;
    QTest::newRow("Shift+Tab after the first cell") << false << false << false << true;
    QTest::newRow("Shift+Tab at the start of a later row") << false << true << true << true;
}

void TestPersoDBGrid::tabLeavesAtTheEdges()
{
    QFETCH(bool, forward);
    QFETCH(bool, lastRow);
    QFETCH(bool, atEdge);
    QFETCH(bool, moved);
    QWidget window;
    auto *before = new QLineEdit(&window);
    m_grid->setParent(&window);
    auto *after = new QLineEdit(&window);
    // Declared after the window, this guard runs first and takes the grid out of it, so the
    // window's child deletion doesn't destroy the grid m_grid still owns.
    const auto release = qScopeGuard([this] { m_grid->setParent(nullptr); });
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(m_grid.get());
    layout->addWidget(after);
    // The last column on screen is not the last one of the list.
    titles()->moveSection(titles()->visualIndex(Link), 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();

    const int rows = m_grid->model()->rowCount();
    QVERIFY(rows > 1);
    const int row = lastRow ? rows - 1 : 0;
    const int lastVisual = titles()->count() - 1;
    int visual = forward ? lastVisual : 0;
    // Example: forward without atEdge starts at lastVisual − 1, one cell before the last.
    if (!atEdge)
        visual += forward ? -1 : 1;
    // logicalIndex maps the screen position back to the model column.
    const QModelIndex start = m_grid->model()->index(row, titles()->logicalIndex(visual));
    m_grid->setFocus();
    m_grid->setCurrentIndex(start);
    QVERIFY(m_grid->hasFocus());
    if (forward)
        QTest::keyClick(m_grid.get(), Qt::Key_Tab);
    else
        QTest::keyClick(m_grid.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(m_grid->hasFocus(), moved);
    if (!moved)
        QVERIFY((forward ? after : before)->hasFocus());
    else
        QVERIFY(m_grid->currentIndex() != start);
}

// The grid's text is dark on every row, the export-end colours included:
// at least the 4.5:1 that WCAG asks of body text.
void TestPersoDBGrid::exportEndColoursKeepTextReadable_data()
{
    QTest::addColumn<QColor>("background");
    QTest::newRow("odd rows, results") << moneyGreen;
    // A temporary default grid supplies the default odd-row colour.
    QTest::newRow("odd rows, default") << TPersoDBGrid().Row1BackColor();
    QTest::newRow("even rows") << cream;
    QTest::newRow("even rows after one export") << TPersoDBGrid::exportEndRed();
    QTest::newRow("even rows after two exports") << TPersoDBGrid::exportEndGreen();
}

void TestPersoDBGrid::exportEndColoursKeepTextReadable()
{
    QFETCH(QColor, background);
    // The palette's text colour, checked against each row background.
    const QColor text = m_grid->palette().color(QPalette::Text);
    const double ratio = contrast(text, background);
    QVERIFY2(ratio >= 4.5, qPrintable(u"%1 on %2: %3"_s.arg(text.name(), background.name()).arg(ratio)));
    // The two ends still tell apart at a glance.
    QVERIFY(contrast(TPersoDBGrid::exportEndRed(), TPersoDBGrid::exportEndGreen()) > 1.0);
    // The red end keeps more red than green, and the green end the other way round.
    QVERIFY(TPersoDBGrid::exportEndRed().red() > TPersoDBGrid::exportEndRed().green());
    QVERIFY(TPersoDBGrid::exportEndGreen().green() > TPersoDBGrid::exportEndGreen().red());
}

void TestPersoDBGrid::exportDoneText_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    // 0 and 1 take "ligne", 2 or more "lignes"; only the file name is shown, the folder is
    // dropped.
    QTest::newRow("none") << 0 << u"/tmp/vide.csv"_s << u"Export terminé : 0 ligne dans vide.csv"_s;
    QTest::newRow("one") << 1 << u"/tmp/un.csv"_s << u"Export terminé : 1 ligne dans un.csv"_s;
    QTest::newRow("two") << 2 << u"deux.csv"_s << u"Export terminé : 2 lignes dans deux.csv"_s;
    QTest::newRow("hundreds") << 999 << u"a/b.csv"_s << u"Export terminé : 999 lignes dans b.csv"_s;
    QTest::newRow("thousands") << 1234 << u"/x/fichier.csv"_s << u"Export terminé : 1_234 lignes dans fichier.csv"_s;
    QTest::newRow("millions") << 1234567 << u"/x/f.csv"_s << u"Export terminé : 1_234_567 lignes dans f.csv"_s;
}

void TestPersoDBGrid::exportDoneText()
{
    QFETCH(int, rows);
    QFETCH(QString, path);
    QFETCH(QString, text);
    QString shown = kelvane::exportDoneText(rows, path);
    // French groups thousands with a space: a plain, no-break or narrow one.
    for (const QChar space : {QChar(u' '), QChar(0x00A0), QChar(0x202F)}) {
        // Only a space between two digits becomes '_', so all three kinds of space compare alike:
        // "1 234" becomes "1_234", while the space after ":" stays.
        for (qsizetype i = 1; i + 1 < shown.size(); ++i) {
            if (shown[i] == space && shown[i - 1].isDigit() && shown[i + 1].isDigit())
                shown[i] = u'_';
        }
    }
    QCOMPARE(shown, text);
}

// The end of an export is told in words along the grid for a few seconds:
// the count and the file, or why it failed.
void TestPersoDBGrid::exportEndNotice_data()
{
    QTest::addColumn<bool>("writable");
    QTest::newRow("written") << true;
    QTest::newRow("failed") << false;
}

void TestPersoDBGrid::exportEndNotice()
{
    QFETCH(bool, writable);
    QTemporaryDir dir;
    // Unwritable because the folder "absent" doesn't exist inside the new temporary folder.
    const QString path = writable ? dir.filePath(u"liste.csv"_s) : dir.filePath(u"absent/liste.csv"_s);
    GridNotice *notice = m_grid->notice();
    QVERIFY(notice);
    // The notice exists from the start but is hidden until an export ends.
    QVERIFY(!notice->isVisible());
    const QColor evenBefore = m_grid->Row2BackColor();
    m_grid->exportToFile(path);
    QTRY_VERIFY(notice->isVisible());
    // The colour sign is kept beside the words.
    QVERIFY(m_grid->Row2BackColor() != evenBefore);
    // The success text is built from the same count and path the export used.
    const int rows = results()->recordCount();
    if (writable)
        QCOMPARE(notice->text(), kelvane::exportDoneText(rows, path));
    else
        QVERIFY2(notice->text().startsWith(u"L'export vers « "_s + QDir::toNativeSeparators(path) + u" » a échoué : "_s),
                 qPrintable(notice->text()));
    QVERIFY(notice->text().contains(u"liste.csv"_s));
    // The file exists only when the export succeeded.
    QCOMPARE(QFile::exists(path), writable);
    // Along the grid's bottom, within it, and gone after a while.
    QVERIFY(m_grid->rect().contains(notice->geometry()));
    QCOMPARE(notice->geometry().bottom(), m_grid->rect().bottom());
    // The extra three seconds cover event-loop delay beyond the notice's display time.
    QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), GridNotice::kShownMs + 3000);
}

QTEST_MAIN(TestPersoDBGrid)
#include "tst_dbpersogrid.moc"
