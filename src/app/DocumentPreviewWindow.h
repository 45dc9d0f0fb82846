// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QPushButton;

namespace kelvane {

class PdfPreview;

// A document shown in the program's own preview, page by page: « Aperçu »
// in the lists and trees that have no preview pane, and a desktop that has
// no PDF viewer. Not modal: the window stays usable beside it. One such
// window per main window: a second document replaces the first in it.
class DocumentPreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit DocumentPreviewWindow(const QString &path, QWidget *parent = nullptr, const QString &query = {});

    PdfPreview *preview() const { return m_preview; }

    // Shows path (relative to the working directory, the reference folder)
    // at page 1, or at its first match of query's words when there is one;
    // once the window shows, if it is hidden.
    void showDocument(const QString &path, const QString &query = {});

    // The preview window of owner's window (made when there is none yet,
    // owned by that window, deleted on close), shown and raised on path.
    static DocumentPreviewWindow *open(const QString &path, QWidget *owner, const QString &query = {});

protected:
    void showEvent(QShowEvent *event) override;

private:
    void turn(int step);
    void updateButtons();

    PdfPreview *m_preview;
    QPushButton *m_previous;
    QPushButton *m_next;
    QString m_pendingPath;
    QString m_pendingQuery;
};

} // namespace kelvane
