// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "grid/GridColumn.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QTableView>

class QAction;
class QFileDialog;
class QKeyEvent;
class QMenu;

namespace kelvane {

class DataSource;
class Dataset;
class DatasetTableModel;
class GridNotice;
class TDataSetExportThread;
class TPersoEdit;
class TitleHeader;

// The data grid of every result list: the records of a data source's
// dataset, striped by record number, the current cell and the active title
// in their own colours; clicking the active title shows a search box over it
// and then sorts on its field, alternately ascending and descending; one
// record per wheel notch; a popup command exports the dataset to a
// semicolon-separated file in the background.
//
// Column indexes are logical indexes in the column list, whatever the order
// the user dragged the columns into.
class TPersoDBGrid : public QTableView {
    Q_OBJECT
    Q_PROPERTY(QColor Row1BackColor READ Row1BackColor WRITE setRow1BackColor)
    Q_PROPERTY(QColor Row2BackColor READ Row2BackColor WRITE setRow2BackColor)
    Q_PROPERTY(QColor ActiveCellBackColor READ ActiveCellBackColor WRITE setActiveCellBackColor)
    Q_PROPERTY(QColor ActiveCellFontColor READ ActiveCellFontColor WRITE setActiveCellFontColor)
    Q_PROPERTY(QColor ActiveTitleBackColor READ ActiveTitleBackColor WRITE setActiveTitleBackColor)
    Q_PROPERTY(QColor ActiveTitleFontColor READ ActiveTitleFontColor WRITE setActiveTitleFontColor)
    Q_PROPERTY(bool WithSearchEdit READ WithSearchEdit WRITE setWithSearchEdit)
public:
    using Column = kelvane::GridColumn;

    explicit TPersoDBGrid(QWidget *parent = nullptr);
    ~TPersoDBGrid() override;

    // The grid follows the source when it is attached to another dataset
    // or detached.
    void setDataSource(kelvane::DataSource *source);
    kelvane::DataSource *dataSource() const;
    kelvane::Dataset *dataSet() const;
    // An empty list gives one column per field of the dataset.
    void setColumns(const QList<Column> &columns);
    QList<Column> columns() const;

    // Grid options.
    void setShowTitles(bool show);
    void setShowIndicator(bool show);
    void setTitleClicks(bool report);

    // Colours take effect at the next repaint.
    QColor Row1BackColor() const { return clRow1Back; }
    void setRow1BackColor(const QColor &color) { clRow1Back = color; }
    QColor Row2BackColor() const { return clRow2Back; }
    void setRow2BackColor(const QColor &color) { clRow2Back = color; }
    QColor ActiveCellBackColor() const { return clActiveCellBack; }
    void setActiveCellBackColor(const QColor &color) { clActiveCellBack = color; }
    QColor ActiveCellFontColor() const { return clActiveCellFont; }
    void setActiveCellFontColor(const QColor &color) { clActiveCellFont = color; }
    QColor ActiveTitleBackColor() const { return clActiveTitleBack; }
    void setActiveTitleBackColor(const QColor &color) { clActiveTitleBack = color; }
    QColor ActiveTitleFontColor() const { return clActiveTitleFont; }
    void setActiveTitleFontColor(const QColor &color) { clActiveTitleFont = color; }
    bool WithSearchEdit() const { return boolSearchEdit; }
    void setWithSearchEdit(bool with) { boolSearchEdit = with; }

    // The search box, for the grid's owner.
    void setPersoEditVisibility(bool isVisible);
    void setPersoEditFocus();
    void setPersoEditText(const QString &texte);
    QString getPersoEditText() const; // empty while the box is hidden
    void setPersoEditSelStart(int pos);
    void setPersoEditSelLength(int pos);
    int getPersoEditSelStart() const;
    int getPersoEditSelLength() const;

    // The export command once a file is chosen: writes the dataset's rows
    // to path in a worker; the even-row colour toggles when it ends, a notice
    // along the grid's bottom tells the end for a few seconds, and a failure
    // is also told in a box.
    void exportToFile(const QString &path);

    // The two even-row colours an export's end toggles between, a red and a
    // green light enough for the grid's dark text.
    // (The pure red and half green of the design are below the 4.5:1 contrast
    // that keeps text readable.)
    static QColor exportEndRed() { return {255, 160, 160}; }
    static QColor exportEndGreen() { return {140, 220, 140}; }
    GridNotice *notice() const { return m_notice; }

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // The menu of a right click, where a page adds its own commands on the
    // current row (a right click makes the row under it current).
    QMenu *contextMenu() const { return popmnuDBGrid; }

Q_SIGNALS:
    // Once per left click on a data cell, after the grid's own handling, and
    // once per Return or Enter on the current cell.
    void OnCellClick(int column);
    // Once per left click on a title. While something is connected here, a
    // click on the active title neither shows the search box nor sorts.
    void OnTitleClick(int column);
    // A character typed into the visible search box, after the box took it.
    void OnPersoEditKeyPress(QKeyEvent *event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // Tab walks the cells and leaves the grid past the last one (Shift+Tab
    // before the first): the grid never holds the focus captive.
    bool focusNextPrevChild(bool next) override;

private:
    void CellClick(const QModelIndex &index);
    void TitleClick(int column);
    void rowsReplaced();
    void ColumnMoved();
    void horizontalScrolled();
    void currentCellMoved(int column);
    void followDatasetRow(int row);
    void applyColumnWidths();
    void restoreLeftCol();
    int sortArrowAt(int section) const;
    void showError(const QString &title, const QString &text);

    void highlightActiveTitle(int column);
    void placeSearchEdit();
    void selectTitleColumn(int column);
    void toggleSort(int column);
    void exportToCSV();
    // Makes current the first row from position from whose value in the
    // search box's column begins with text.
    void locate(const QString &text, int from);
    void exportTerminated(TDataSetExportThread *thread, int rows, const QString &path);
    bool atTabEnd(bool next) const;

    int largeurFleche = 15;
    TPersoEdit *eRecherche;
    QMenu *popmnuDBGrid;
    QAction *mnuitExportCSV;
    QPointer<QFileDialog> ExportDialog;
    QPointer<TDataSetExportThread> exportThread;
    bool colMovedFlag = false;
    QColor clRow1Back{166, 202, 240};
    QColor clRow2Back{255, 251, 240};
    QColor clActiveCellBack{0, 0, 255};
    QColor clActiveCellFont{255, 255, 255};
    QColor clActiveTitleBack{0, 0, 128};
    QColor clActiveTitleFont{255, 255, 255};
    bool boolSearchEdit = true;
    int IsAscendant = 0;
    int currentColIndex = -1;
    int currentSortedColIndex = -1;
    int currentLeftCol = 1;
    QPointer<kelvane::Dataset> currentDataSet;
    int leftTitre = 0;
    int rightTitre = 0;
    int heightTitre = 0;
    int currentSearchCol = 0;

    kelvane::DatasetTableModel *m_model;
    kelvane::TitleHeader *m_titles;
    kelvane::GridNotice *m_notice;
    QList<QPointer<TDataSetExportThread>> m_exports; // running, joined when the grid goes
    int m_currentColumn = 0;       // column of the current cell, kept across row resets
    bool m_followingDataset = false;
    bool m_followHorizontally = false; // keyboard moves may scroll sideways, clicks may not
};

} // namespace kelvane
