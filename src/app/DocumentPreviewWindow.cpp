// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DocumentPreviewWindow.h"

#include "fulltext/PdfPreview.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kelvane {

DocumentPreviewWindow::DocumentPreviewWindow(const QString &path, QWidget *parent)
    : QDialog(parent), m_preview(new PdfPreview(this)), m_previous(new QPushButton(u"Page &précédente"_s, this)),
      m_next(new QPushButton(u"Page &suivante"_s, this)), m_path(path)
{
    setObjectName(u"DocumentPreviewWindow"_s);
    setWindowTitle(u"Aperçu — %1"_s.arg(QFileInfo(path).fileName()));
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
    // A page held upright on most screens, never taller than the screen.
    const QSize wanted(720, 900);
    resize(screen() ? wanted.boundedTo(screen()->availableSize() * 9 / 10) : wanted);
    m_preview->showPage(path, 1, {});
    turn(0);
}

DocumentPreviewWindow *DocumentPreviewWindow::open(const QString &path, QWidget *owner)
{
    auto *window = new DocumentPreviewWindow(path, owner ? owner->window() : nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

void DocumentPreviewWindow::turn(int step)
{
    // The page count is not known here: past the last page the drawer says
    // so in the pane, and the way back stays open.
    const int page = qMax(1, m_preview->page() + step);
    if (page != m_preview->page())
        m_preview->showPage(m_path, page, {});
    m_previous->setEnabled(page > 1);
}

} // namespace kelvane
