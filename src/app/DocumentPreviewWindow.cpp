// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DocumentPreviewWindow.h"

#include "fulltext/DocumentReader.h"
#include "fulltext/PdfPreview.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace kelvane {

DocumentPreviewWindow::DocumentPreviewWindow(const QString &path, QWidget *parent, const QString &query)
    : QDialog(parent), m_preview(new PdfPreview(this)), m_previous(new QPushButton(u"Page &précédente"_s, this)),
      m_next(new QPushButton(u"Page &suivante"_s, this))
{
    setObjectName(u"DocumentPreviewWindow"_s);
    auto *close = new QPushButton(u"Fermer"_s, this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_preview, 1);
    layout->addLayout(buttons);
    connect(m_previous, &QPushButton::clicked, this, [this] { turn(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { turn(1); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_preview->reader(), &DocumentReader::changed, this, &DocumentPreviewWindow::updateButtons);
    // A page held upright on most screens, never taller than the screen.
    const QSize wanted(720, 900);
    resize(screen() ? wanted.boundedTo(screen()->availableSize() * 9 / 10) : wanted);
    // The page is drawn as wide as the pane, whose size is known once shown.
    m_pendingPath = path;
    m_pendingQuery = query;
}

void DocumentPreviewWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_pendingPath.isEmpty())
        return;
    showDocument(std::exchange(m_pendingPath, QString()), std::exchange(m_pendingQuery, QString()));
}

void DocumentPreviewWindow::showDocument(const QString &path, const QString &query)
{
    if (!isVisible()) {
        m_pendingPath = path;
        m_pendingQuery = query;
        return;
    }
    setWindowTitle(u"Aperçu — %1"_s.arg(QFileInfo(path).fileName()));
    // Document paths are relative to the reference folder, the working
    // directory; the reader shows nothing from outside its doc folder.
    m_preview->setReferenceFolder(QDir::currentPath());
    m_preview->showDocument(path, query, query.trimmed().isEmpty() ? 1 : 0);
    updateButtons();
}

DocumentPreviewWindow *DocumentPreviewWindow::open(const QString &path, QWidget *owner, const QString &query)
{
    QWidget *parent = owner ? owner->window() : nullptr;
    DocumentPreviewWindow *window = nullptr;
    // A window closed is only waiting for its deletion: never shown again.
    if (parent) {
        for (DocumentPreviewWindow *shown : parent->findChildren<DocumentPreviewWindow *>(Qt::FindDirectChildrenOnly))
            if (shown->isVisible())
                window = shown;
    }
    if (window) {
        window->showDocument(path, query);
    } else {
        window = new DocumentPreviewWindow(path, parent, query);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void DocumentPreviewWindow::turn(int step)
{
    DocumentReader *reader = m_preview->reader();
    reader->goToPage(qMax(1, reader->page() + step));
    updateButtons();
}

void DocumentPreviewWindow::updateButtons()
{
    // The page count is known once the first page is drawn.
    const DocumentReader *reader = m_preview->reader();
    m_previous->setEnabled(reader->page() > 1);
    m_next->setEnabled(reader->page() < reader->pageCount());
}

} // namespace kelvane
