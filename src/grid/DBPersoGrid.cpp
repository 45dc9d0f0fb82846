// SPDX-License-Identifier: GPL-3.0-or-later
#include "grid/DBPersoGrid.h"

#include "data/DatabaseError.h"
#include "data/Dataset.h"
#include "data/DataSource.h"
#include "grid/DatasetTableModel.h"
#include "grid/DatasetThreads.h"
#include "grid/GridCellDelegate.h"
#include "grid/GridLocate.h"
#include "grid/GridNotice.h"
#include "grid/IndicatorHeader.h"
#include "grid/PersoEdit.h"
#include "grid/TitleHeader.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMetaMethod>
#include <QMessageBox>
#include <QScrollBar>
#include <QSettings>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace kelvane {
namespace {

// Serves as both the save dialog's caption and the title of the warning shown when an export
// fails.
const QString exportTitle = u"Exporter vers fichier excel"_s;
// The folder of the last export, kept across runs.
const QString lastExportFolderKey = u"export/lastFolder"_s;

} // namespace

// Every child is parented to the grid or its menu, so Qt frees them with it. The model, title
// header and notice are built here, before any signal below is connected to them.
TPersoDBGrid::TPersoDBGrid(QWidget *parent)
    : QTableView(parent),
      eRecherche(new TPersoEdit(this)),
      popmnuDBGrid(new QMenu(this)),
      mnuitExportCSV(new QAction(u"Vers Fichier CSV"_s, popmnuDBGrid)),
      m_model(new kelvane::DatasetTableModel(this)),
      m_titles(new kelvane::TitleHeader(this)),
      m_notice(new kelvane::GridNotice(this))
{
    // The title header reserves largeurFleche pixels for the sort arrow and asks sortArrowAt()
    // which arrow to draw in each section. placeSearchEdit() keeps the search box clear of that
    // same width.
    m_titles->setArrowBoxWidth(largeurFleche);
    m_titles->setArrowProvider([this](int section) { return sortArrowAt(section); });
    m_titles->setSectionsMovable(true);
    m_titles->setHighlightSections(false);
    m_titles->setSectionResizeMode(QHeaderView::Interactive);
    setHorizontalHeader(m_titles);
    setVerticalHeader(new kelvane::IndicatorHeader(this));
    // The indicator column is pinned to 12 pixels, whatever the font or content.
    verticalHeader()->setFixedWidth(12);

    setModel(m_model);
    // The lambda reads the colour members each time the delegate asks for them. A later change,
    // such as exportTerminated() flipping clRow2Back, therefore shows at the next painting without
    // replacing the delegate.
    setItemDelegate(new kelvane::GridCellDelegate(
        [this] {
            return kelvane::CellColors{clRow1Back, clRow2Back, clActiveCellBack, clActiveCellFont};
        },
        this));
    // The grid only displays and navigates; no cell can be edited in place.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Single cells: a title press must not select a column (the title click
    // moves the current cell itself).
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // With per-item scrolling, the horizontal scroll bar's value counts whole columns. This is
    // what lets currentLeftCol be the bar's value plus one, a one-based column number.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setTabKeyNavigation(true);
    setWordWrap(false);
    // Rows are the font height plus 4 pixels; changeEvent() redoes this when the font changes.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);

    eRecherche->hide();
    connect(eRecherche, &TPersoEdit::characterTyped, this, &TPersoDBGrid::OnPersoEditKeyPress);
    // Typing in the search box finds the first row beginning with the text, Enter the next one.
    connect(eRecherche, &QLineEdit::textEdited, this, [this](const QString &text) { locate(text, 0); });
    // Searching from the row after the current position makes each Enter press move to the next
    // match rather than finding the same row again.
    connect(eRecherche, &QLineEdit::returnPressed, this, [this] {
        if (Dataset *dataset = dataSet())
            locate(eRecherche->text(), dataset->position() + 1);
    });

    popmnuDBGrid->addAction(mnuitExportCSV);
    connect(mnuitExportCSV, &QAction::triggered, this, &TPersoDBGrid::exportToCSV);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested position is in viewport coordinates, hence the mapping
    // through viewport() before popping the menu up.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popmnuDBGrid->popup(viewport()->mapToGlobal(pos)); });

    connect(this, &QAbstractItemView::clicked, this, &TPersoDBGrid::CellClick);
    connect(m_titles, &QHeaderView::sectionClicked, this, &TPersoDBGrid::TitleClick);
    connect(m_titles, &QHeaderView::sectionMoved, this, &TPersoDBGrid::ColumnMoved);
    // A resized section or a changed header geometry moves the search box so it stays over its
    // title.
    connect(m_titles, &QHeaderView::sectionResized, this, &TPersoDBGrid::placeSearchEdit);
    connect(m_titles, &QHeaderView::geometriesChanged, this, &TPersoDBGrid::placeSearchEdit);
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, &TPersoDBGrid::horizontalScrolled);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // currentLeftCol is one-based; restoreLeftCol() subtracts the one again.
        currentLeftCol = value + 1;
        placeSearchEdit();
    });
    connect(m_model, &kelvane::DatasetTableModel::currentRowChanged, this, &TPersoDBGrid::followDatasetRow);
    connect(m_model, &kelvane::DatasetTableModel::columnsRebuilt, this, &TPersoDBGrid::applyColumnWidths);
    // A model reset means a new set of rows, after which rowsReplaced() decides whether the sort
    // arrow still applies.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TPersoDBGrid::rowsReplaced);
}

// Stops are requested from every worker before any is joined, so several exports wind down
// together rather than one after another. A QPointer is null once its worker has freed itself, and
// such entries are skipped.
TPersoDBGrid::~TPersoDBGrid()
{
    // A running export reads only its own rows, but it must not outlive the
    // window that started it: stop it between two records and wait.
    for (const QPointer<TDataSetExportThread> &worker : std::as_const(m_exports)) {
        if (worker && worker->isRunning())
            worker->requestStop();
    }
    for (const QPointer<TDataSetExportThread> &worker : std::as_const(m_exports)) {
        if (worker && worker->isRunning())
            worker->join();
    }
}

void TPersoDBGrid::setDataSource(kelvane::DataSource *source)
{
    m_model->setDataSource(source);
}

kelvane::DataSource *TPersoDBGrid::dataSource() const
{
    return m_model->dataSource();
}

Dataset *TPersoDBGrid::dataSet() const
{
    return m_model->dataset();
}

void TPersoDBGrid::setColumns(const QList<Column> &columns)
{
    m_model->setColumns(columns);
}

QList<TPersoDBGrid::Column> TPersoDBGrid::columns() const
{
    return m_model->columns();
}

// Widths are applied by model column index from the model's Column list. The search box is then
// re-placed because its title section may have moved or changed size.
void TPersoDBGrid::applyColumnWidths()
{
    const QList<Column> &columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, columns[i].width);
    placeSearchEdit();
}

void TPersoDBGrid::setShowTitles(bool show)
{
    horizontalHeader()->setVisible(show);
}

void TPersoDBGrid::setShowIndicator(bool show)
{
    verticalHeader()->setVisible(show);
}

void TPersoDBGrid::setTitleClicks(bool report)
{
    horizontalHeader()->setSectionsClickable(report);
}

// --- The search box ---------------------------------------------------------

void TPersoDBGrid::setPersoEditVisibility(bool isVisible)
{
    // The box is positioned before it is shown so it never appears at a stale place.
    if (isVisible)
        placeSearchEdit();
    eRecherche->setVisible(isVisible);
}

void TPersoDBGrid::setPersoEditFocus()
{
    eRecherche->setFocus(Qt::OtherFocusReason);
}

void TPersoDBGrid::setPersoEditText(const QString &texte)
{
    eRecherche->setText(texte);
}

QString TPersoDBGrid::getPersoEditText() const
{
    // A hidden search box reports no text, whatever it still holds.
    return eRecherche->isHidden() ? QString() : eRecherche->text();
}

void TPersoDBGrid::setPersoEditSelStart(int pos)
{
    eRecherche->setCursorPosition(pos);
}

void TPersoDBGrid::setPersoEditSelLength(int pos)
{
    // The selection starts where getPersoEditSelStart() says, which is the cursor position when
    // nothing is selected.
    eRecherche->setSelection(getPersoEditSelStart(), pos);
}

int TPersoDBGrid::getPersoEditSelStart() const
{
    return eRecherche->hasSelectedText() ? eRecherche->selectionStart() : eRecherche->cursorPosition();
}

int TPersoDBGrid::getPersoEditSelLength() const
{
    return eRecherche->selectionLength();
}

// Positions the box over the title of currentSearchCol, in grid coordinates, and stores the edges
// in leftTitre, rightTitre and heightTitre. If the header's x is 12, the section starts at 100 in
// the viewport and is 80 wide, then left is 112, right is 192, and the box is 80 minus
// largeurFleche wide. Nothing happens while currentSearchCol is out of range, such as before any
// cell has been current.
void TPersoDBGrid::placeSearchEdit()
{
    const QHeaderView *titles = horizontalHeader();
    if (currentSearchCol < 0 || currentSearchCol >= m_model->columnCount())
        return;
    leftTitre = titles->x() + titles->sectionViewportPosition(currentSearchCol);
    rightTitre = leftTitre + titles->sectionSize(currentSearchCol);
    heightTitre = titles->height();
    eRecherche->setGeometry(leftTitre, titles->y(), rightTitre - leftTitre - largeurFleche, heightTitre);
    eRecherche->raise();
}

// --- Titles -------------------------------------------------------------------

void TPersoDBGrid::highlightActiveTitle(int column)
{
    // Only the given column gets the active title colours; every other title is reset to the
    // palette's base and text colours. A column outside the range therefore leaves every title
    // plain.
    const QColor back = palette().color(QPalette::Base);
    const QColor font = palette().color(QPalette::Text);
    for (int i = 0; i < m_model->columnCount(); ++i) {
        if (i == column)
            m_model->setTitleColors(i, clActiveTitleBack, clActiveTitleFont);
        else
            m_model->setTitleColors(i, back, font);
    }
}

// currentColIndex is one-based while currentSortedColIndex is zero-based. If column 2 was sorted
// and then clicked, currentColIndex is 3, so section 2 returns IsAscendant (1 or -1). Every other
// section returns 0, meaning no arrow.
int TPersoDBGrid::sortArrowAt(int section) const
{
    // The arrow shows in the sorted column while its title is the one
    // clicked last.
    const bool shown = IsAscendant != 0 && section + 1 == currentColIndex
        && currentColIndex == currentSortedColIndex + 1;
    return shown ? IsAscendant : 0;
}

// With a current row, only the current index moves to the column; the selection is left alone.
// With no row, the column bookkeeping in currentCellMoved() runs directly.
void TPersoDBGrid::selectTitleColumn(int column)
{
    const int row = m_model->currentRow();
    if (row >= 0)
        selectionModel()->setCurrentIndex(m_model->index(row, column), QItemSelectionModel::NoUpdate);
    else
        currentCellMoved(column);
    currentColIndex = column + 1;
    m_titles->viewport()->update();
}

// With the sort "NOM ASC" and the field NOM, the sort starts with "NOM " and has no " DESC", so it
// becomes "NOM DESC" and IsAscendant becomes -1. Any other sort, including an empty one or "NOM
// DESC", becomes "NOM ASC" with IsAscendant 1. The match is case-insensitive.
// currentSortedColIndex is updated even when no sort was set.
void TPersoDBGrid::toggleSort(int column)
{
    // Every field of the dataset layer can be sorted (there are no
    // large-object fields), and every dataset offers a sort order.
    if (currentDataSet) {
        const int field = m_model->fieldOf(column);
        if (field >= 0) {
            const QString name = currentDataSet->fieldName(field);
            const QString sort = currentDataSet->sort();
            const bool ascendingOnThis = sort.startsWith(name + u' ', Qt::CaseInsensitive)
                && !sort.contains(u" DESC"_s, Qt::CaseInsensitive);
            if (ascendingOnThis) {
                currentDataSet->setSort(name + u" DESC"_s);
                IsAscendant = -1;
            } else {
                currentDataSet->setSort(name + u" ASC"_s);
                IsAscendant = 1;
            }
        }
    }
    currentSortedColIndex = column;
    m_titles->viewport()->update();
}

void TPersoDBGrid::rowsReplaced()
{
    // A new query brings its rows in their fixed order: the arrow of the
    // previous sort would lie about them.
    const Dataset *dataset = dataSet();
    // The arrow is cleared only if the dataset is gone or no longer has a sort; a reset that keeps
    // a sort keeps its arrow.
    if (IsAscendant != 0 && (!dataset || dataset->sort().isEmpty())) {
        IsAscendant = 0;
        m_titles->viewport()->update();
    }
}

// The first click on a title makes it active and fills the search box with the current record's
// value. Clicking the already active title may toggle the sort and shows or hides the box
// according to boolSearchEdit.
void TPersoDBGrid::TitleClick(int column)
{
    // colMovedFlag is set by ColumnMoved(); the next title or cell click consumes it.
    if (colMovedFlag) {
        // The release that ended a column drag: nothing more.
        colMovedFlag = false;
        Q_EMIT OnTitleClick(column);
        return;
    }
    Q_EMIT OnTitleClick(column);
    Dataset *dataset = dataSet();
    const int field = m_model->fieldOf(column);
    if (!dataset || field < 0)
        return;

    const bool wasActive = column == currentSearchCol;
    selectTitleColumn(column);
    if (!wasActive) {
        highlightActiveTitle(column);
        placeSearchEdit();
        eRecherche->setText(dataset->isEmpty() ? QString() : dataset->plainStringAt(dataset->position(), field));
        restoreLeftCol();
        return;
    }

    currentDataSet = dataset;
    restoreLeftCol();
    // When anything is connected to OnTitleClick, that receiver takes over the second click: no
    // sort is made and the box is left as it is.
    if (isSignalConnected(QMetaMethod::fromSignal(&TPersoDBGrid::OnTitleClick)))
        return;
    try {
        // The sort runs only when the box's hidden state differs from boolSearchEdit. For example,
        // with boolSearchEdit true, a click while the box is hidden sorts, and a click while it is
        // shown does not.
        if (eRecherche->isHidden() != boolSearchEdit)
            toggleSort(column);
    } catch (const kelvane::DatabaseError &e) {
        // setSort() can throw; the error is shown without blocking, and the box is left as it was.
        showError(QApplication::applicationDisplayName(), e.text());
        return;
    }
    placeSearchEdit();
    eRecherche->setVisible(boolSearchEdit);
    if (boolSearchEdit)
        eRecherche->setFocus(Qt::MouseFocusReason);
    // The sort kept the current record: its value is still the one to show.
    const int row = dataset->isOpen() && !dataset->isEmpty() ? dataset->position() : -1;
    eRecherche->setText(row < 0 ? QString() : dataset->plainStringAt(row, field));
}

void TPersoDBGrid::ColumnMoved()
{
    colMovedFlag = true;
    currentLeftCol = horizontalScrollBar()->value() + 1;
    // The box is hidden because its title may no longer be where it was drawn.
    eRecherche->hide();
    placeSearchEdit();
}

// --- Cells --------------------------------------------------------------------

void TPersoDBGrid::CellClick(const QModelIndex &index)
{
    const int column = index.column();
    if (colMovedFlag) {
        colMovedFlag = false;
        restoreLeftCol();
        Q_EMIT OnCellClick(column);
        return;
    }
    restoreLeftCol();
    // A cell click always closes the search box and returns focus to the grid.
    eRecherche->clear();
    eRecherche->hide();
    setFocus(Qt::MouseFocusReason);
    Q_EMIT OnCellClick(column);
}

void TPersoDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    // The column first: moving the dataset brings the current cell back here.
    m_currentColumn = current.column();
    Dataset *dataset = dataSet();
    // m_followingDataset is set while followDatasetRow() moves the current cell. A move that came
    // from the dataset is therefore not sent back to it.
    if (!m_followingDataset && dataset && dataset->isOpen() && current.row() != dataset->position())
        dataset->setPosition(current.row());
    currentCellMoved(current.column());
}

void TPersoDBGrid::currentCellMoved(int column)
{
    m_currentColumn = column;
    if (column != currentSearchCol)
        eRecherche->hide();
    currentSearchCol = column;
    // Titles are coloured only after the first painting has set currentColIndex away from -1.
    if (currentColIndex != -1)
        highlightActiveTitle(column);
    placeSearchEdit();
}

void TPersoDBGrid::followDatasetRow(int row)
{
    if (row < 0 || m_model->columnCount() == 0)
        return;
    // The remembered column is clamped to the model; m_currentColumn 7 with 5 columns gives column
    // 4.
    const QModelIndex index = m_model->index(row, qBound(0, m_currentColumn, m_model->columnCount() - 1));
    if (index == currentIndex()) {
        // When the cell is already current, a repaint is enough to show the row as it now stands.
        viewport()->update();
        return;
    }
    m_followingDataset = true;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_followingDataset = false;
}

void TPersoDBGrid::restoreLeftCol()
{
    // The scroll value counts from zero, while currentLeftCol counts from one.
    horizontalScrollBar()->setValue(currentLeftCol - 1);
}

void TPersoDBGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // m_followHorizontally is true only while keyPressEvent() runs, so only keyboard moves may
    // scroll sideways.
    if (m_followHorizontally) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // Clicks, wheel and dataset moves bring the row into view but leave the
    // horizontal position where the user put it.
    const int left = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(left);
}

void TPersoDBGrid::paintEvent(QPaintEvent *event)
{
    currentLeftCol = horizontalScrollBar()->value() + 1;
    // The first painting with rows and columns picks the current column, or else the leftmost
    // visible one, with qMax guarding columnAt()'s -1. Setting currentColIndex to 0 marks that
    // this choice has been made.
    if (currentColIndex == -1 && m_model->rowCount() > 0 && m_model->columnCount() > 0) {
        // From the first painting on, the grid colours the titles itself.
        const int column = currentIndex().isValid() ? currentIndex().column() : qMax(0, columnAt(0));
        currentSearchCol = column;
        highlightActiveTitle(column);
        currentColIndex = 0;
    }
    QTableView::paintEvent(event);
}

void TPersoDBGrid::locate(const QString &text, int from)
{
    Dataset *dataset = dataSet();
    if (!dataset || !dataset->isOpen())
        return;
    const int position = locateRow(*dataset, m_model->fieldOf(currentSearchCol), text, from);
    // A negative result leaves the dataset where it is.
    if (position >= 0)
        dataset->setPosition(position);
}

// --- Keyboard, wheel, scrolling -------------------------------------------------

void TPersoDBGrid::wheelEvent(QWheelEvent *event)
{
    // The event is accepted even when ignored, so the wheel never scrolls a parent. While the
    // search box has focus, the turn only takes focus back to the grid.
    event->accept();
    if (eRecherche->hasFocus()) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    Dataset *dataset = dataSet();
    const int turn = event->angleDelta().y();
    if (!dataset || !dataset->isOpen() || turn == 0)
        return;
    // One record per wheel message, whatever the wheel's step.
    if (turn < 0)
        dataset->next();
    else
        dataset->prior();
}

void TPersoDBGrid::keyPressEvent(QKeyEvent *event)
{
    // Return or Enter on a row does what a click on its current cell does
    // (a result row opens its document).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        event->accept();
        CellClick(currentIndex());
        return;
    }
    // Lets the base class scroll horizontally to follow keyboard navigation; see scrollTo().
    m_followHorizontally = true;
    QTableView::keyPressEvent(event);
    m_followHorizontally = false;
}

bool TPersoDBGrid::atTabEnd(bool next) const
{
    const QModelIndex current = currentIndex();
    const int rows = m_model->rowCount();
    // With no current cell or no rows, Tab always leaves the grid.
    if (!current.isValid() || rows == 0)
        return true;
    // The first or last column on screen order, hidden columns skipped.
    int edge = -1;
    const QHeaderView *titles = horizontalHeader();
    const int count = titles->count();
    for (int i = 0; i < count; ++i) {
        // Walks the header in visual order from the relevant end, so moved and hidden columns are
        // taken into account when finding the edge column.
        const int visual = next ? count - 1 - i : i;
        const int logical = titles->logicalIndex(visual);
        if (!titles->isSectionHidden(logical)) {
            edge = logical;
            break;
        }
    }
    return current.column() == edge && current.row() == (next ? rows - 1 : 0);
}

bool TPersoDBGrid::focusNextPrevChild(bool next)
{
    if (tabKeyNavigation() && atTabEnd(next))
        return QAbstractScrollArea::focusNextPrevChild(next);
    return QTableView::focusNextPrevChild(next);
}

void TPersoDBGrid::horizontalScrolled()
{
    // actionTriggered comes only from the user acting on the scroll bar, not from setValue()
    // calls.
    eRecherche->hide();
}

void TPersoDBGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    placeSearchEdit();
}

void TPersoDBGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // Keeps the row height tied to the font, as set in the constructor.
    if (event->type() == QEvent::FontChange)
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

// --- Export -------------------------------------------------------------------

void TPersoDBGrid::exportToCSV()
{
    if (!dataSet())
        return;
    // ExportDialog only tracks the dialog; the unique_ptr owns it and deletes it on every return
    // path.
    ExportDialog = new QFileDialog(this, exportTitle);
    const std::unique_ptr<QFileDialog> dialog(ExportDialog.data()); // lives for this command only
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(u"*.csv"_s);
    // The file is semicolon-separated text: name it so.
    dialog->setDefaultSuffix(u"csv"_s);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setSizeGripEnabled(true);
    const QString lastFolder = QSettings().value(lastExportFolderKey).toString();
    // A remembered folder that has since disappeared is ignored, leaving the dialog's default.
    if (!lastFolder.isEmpty() && QDir(lastFolder).exists())
        dialog->setDirectory(lastFolder);
    if (dialog->exec() != QDialog::Accepted)
        return;
    const QString path = dialog->selectedFiles().value(0);
    if (path.isEmpty())
        return;
    // The folder is remembered as soon as a file is chosen, whether or not the export later
    // succeeds.
    QSettings().setValue(lastExportFolderKey, QFileInfo(path).absolutePath());
    exportToFile(path);
}

void TPersoDBGrid::exportToFile(const QString &path)
{
    Dataset *dataset = dataSet();
    if (!dataset)
        return;
    // The previous file stays until the new one is complete (see
    // csv::writeFile): nothing is removed here.
    auto *worker = new TDataSetExportThread(dataset, path, nullptr); // frees itself when it ends
    exportThread = worker;
    // Entries whose worker has already freed itself are pruned before the new one is added.
    m_exports.removeAll(nullptr);
    m_exports.append(worker);
    // The worker snapshot the rows it writes now, in their current order.
    const int rows = dataset->isOpen() ? dataset->recordCount() : 0;
    // The connection's context is the grid, so the lambda never runs after the grid is gone. guard
    // becomes null if the worker has freed itself, and rows fixes the count reported in the
    // notice.
    connect(worker, &QThread::finished, this, [this, guard = QPointer<TDataSetExportThread>(worker), rows, path] {
        exportTerminated(guard, rows, path);
    });
    worker->start();
}

void TPersoDBGrid::exportTerminated(TDataSetExportThread *thread, int rows, const QString &path)
{
    // The even rows change colour at their next painting: the sign that an
    // export has ended, kept for those who know it; the notice says it in words.
    clRow2Back = clRow2Back == exportEndRed() ? exportEndGreen() : exportEndRed();
    viewport()->update();
    m_exports.removeAll(nullptr);
    m_exports.removeAll(thread);
    // A stopped export reports nothing.
    if (thread && thread->stopRequested())
        return;
    if (thread && !thread->failure().isEmpty()) {
        const QString text
            = u"L'export vers « %1 » a échoué : %2."_s.arg(QDir::toNativeSeparators(path), thread->failure());
        m_notice->showNotice(text);
        // A failure is both noted in the grid and shown in a warning box.
        showError(exportTitle, text);
        return;
    }
    m_notice->showNotice(exportDoneText(rows, path));
}

void TPersoDBGrid::showError(const QString &title, const QString &text)
{
    // Window-modal but not blocking: the worker and the rest of the window
    // carry on while the user reads it.
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    // The box frees itself when closed, and open() returns at once rather than running a local
    // event loop.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace kelvane
