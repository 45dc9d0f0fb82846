// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QPushButton;

namespace kelvane {

class PdfPreview;

// A document shown in the program's own preview, page by page, for a desktop
// that has no PDF viewer. Not modal: the window stays usable beside it.
class DocumentPreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit DocumentPreviewWindow(const QString &path, QWidget *parent = nullptr);

    PdfPreview *preview() const { return m_preview; }

    // Opens a preview window on path, owned by owner's window (or by nobody
    // when there is none), deleted on close.
    static DocumentPreviewWindow *open(const QString &path, QWidget *owner);

private:
    void turn(int step);

    PdfPreview *m_preview;
    QPushButton *m_previous;
    QPushButton *m_next;
    QString m_path;
};

} // namespace kelvane
