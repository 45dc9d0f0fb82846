// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/RowsPage.h"

#include "data/Dataset.h"
#include "data/DataSource.h"
#include "grid/DBPersoGrid.h"

#include <QKeyEvent>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvane::library {
namespace {

// The grid's own painting, with the text of some rows in grey.
class GreyRows : public QStyledItemDelegate {
public:
    // Wraps the grid's current delegate and is parented to it, so it is deleted with that
    // delegate; the page is asked, row by row, which rows to grey.
    GreyRows(QAbstractItemDelegate *inner, const RowsPage *page)
        : QStyledItemDelegate(inner), m_inner(inner), m_page(page)
    {
    }
    // Paints through the wrapped delegate on a copy of the option whose Text colour is grey for a
    // greyed row, so all other drawing stays the grid's own.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem greyed = option;
        if (m_page->isGreyed(index.row()))
            greyed.palette.setColor(QPalette::Text, QColor(128, 128, 128));
        m_inner->paint(painter, greyed, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return m_inner->sizeHint(option, index);
    }

private:
    QAbstractItemDelegate *m_inner;
    const RowsPage *m_page;
};

} // namespace

RowsPage::RowsPage(const QString &name, const QString &caption, QWidget *parent)
    : QWidget(parent), m_caption(new QLabel(caption, this)), m_notice(new QLabel(this)), m_grid(new TPersoDBGrid(this)),
      m_source(new DataSource(this))
{
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    QFont font = m_caption->font();
    font.setBold(true);
    m_caption->setFont(font);
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(u"color: #c00000"_s);
    // The red notice stays hidden until setNotice gives it text.
    m_notice->hide();
    layout->addWidget(m_caption);
    layout->addWidget(m_notice);
    // Stretch 1 gives the grid all the height the two labels leave.
    layout->addWidget(m_grid, 1);
    m_grid->setObjectName(name + u"Grid"_s);
    m_grid->setAccessibleName(caption);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setShowTitles(true);
    m_grid->setShowIndicator(true);
    m_grid->setDataSource(m_source);
    // Opened by a double-click or Enter, as in the quick search's list.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &RowsPage::openCurrent);
    // Enter reaches the grid as a key press, not as a signal; eventFilter turns it into
    // openCurrent.
    m_grid->installEventFilter(this);
}

bool RowsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            openCurrent();
    }
    // The base eventFilter's result is returned, so the key press still goes on to the grid.
    return QWidget::eventFilter(watched, event);
}

RowsPage::~RowsPage()
{
    // m_rows is destroyed with the members, before the QWidget base deletes the grid and source
    // children, so the grid is unhooked from its source first.
    m_grid->setDataSource(nullptr);
}

void RowsPage::setConnection(const Connection &connection)
{
    // Until this is called m_rows is null and setRows does nothing; each call replaces the
    // dataset.
    m_rows = std::make_unique<Dataset>(connection, objectName() + u"Rows"_s);
    m_source->setDataSet(m_rows.get());
}

void RowsPage::setColumns(const QList<GridColumn> &columns)
{
    m_grid->setColumns(columns);
}

void RowsPage::setRows(const QList<Snapshot::ColumnDecl> &columns, const QList<QVariantList> &rows)
{
    if (!m_rows)
        return;
    // The rows are replaced only while the dataset is closed, then it is opened again.
    m_rows->close();
    m_rows->setRows(Snapshot::fromValues(columns, rows));
    m_rows->open();
}

void RowsPage::greyRowsWhere(const QString &field, const QString &value)
{
    // The delegate is installed once, at the first call; later calls only change the field and
    // value, and the repaint shows them.
    if (m_greyField.isEmpty())
        m_grid->setItemDelegate(new GreyRows(m_grid->itemDelegate(), this));
    m_greyField = field;
    m_greyValue = value;
    m_grid->viewport()->update();
}

bool RowsPage::isGreyed(int row) const
{
    // Nothing is grey without a field, an open dataset and a row within its records.
    if (m_greyField.isEmpty() || !m_rows || !m_rows->isOpen() || row < 0 || row >= m_rows->recordCount())
        return false;
    const int field = m_rows->fieldIndex(m_greyField);
    // A field missing from the dataset greys nothing; the match is exact string equality.
    return field >= 0 && m_rows->plainStringAt(row, field) == m_greyValue;
}

void RowsPage::setNotice(const QString &text)
{
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
}

void RowsPage::openCurrent()
{
    // Opens nothing without rows or an opener; a row with an empty LienDoc, as for a withdrawn
    // document in Mes documents, opens nothing either.
    if (!m_rows || m_rows->isEmpty() || !m_open)
        return;
    // A page without a LienDoc or CodeDoc column reads that value as empty.
    const QString link = m_rows->fieldIndex(u"LienDoc"_s) >= 0 ? m_rows->asString(u"LienDoc"_s) : QString();
    const QString code = m_rows->fieldIndex(u"CodeDoc"_s) >= 0 ? m_rows->asString(u"CodeDoc"_s) : QString();
    if (!link.isEmpty())
        m_open(link, code);
}

} // namespace kelvane::library
