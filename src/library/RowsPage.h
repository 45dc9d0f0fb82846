// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Snapshot.h"
#include "grid/GridColumn.h"

#include <QList>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace kelvane {
class Connection;
class DataSource;
class Dataset;
class TPersoDBGrid;
} // namespace kelvane

namespace kelvane::library {

// A page of rows the program makes ("Mes documents", the change list) in
// the project's grid: sorted by a title click, exported by its popup
// command; a double-click or Enter opens the row's document (its LienDoc).
class RowsPage : public QWidget {
    Q_OBJECT
public:
    using Opener = std::function<void(const QString &link, const QString &code)>;

    RowsPage(const QString &name, const QString &caption, QWidget *parent = nullptr);
    ~RowsPage() override;

    void setConnection(const Connection &connection);
    void setColumns(const QList<GridColumn> &columns);
    void setRows(const QList<Snapshot::ColumnDecl> &columns, const QList<QVariantList> &rows);
    void setNotice(const QString &text);
    void setOpener(Opener opener) { m_open = std::move(opener); }
    // Rows whose field holds value are drawn in grey (a document the
    // reference no longer holds).
    void greyRowsWhere(const QString &field, const QString &value);
    bool isGreyed(int row) const;

    TPersoDBGrid *grid() const { return m_grid; }
    Dataset *dataset() const { return m_rows.get(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openCurrent();

    QLabel *m_caption;
    QLabel *m_notice;
    TPersoDBGrid *m_grid;
    DataSource *m_source;
    std::unique_ptr<Dataset> m_rows;
    Opener m_open;
    QString m_greyField;
    QString m_greyValue;
};

} // namespace kelvane::library
