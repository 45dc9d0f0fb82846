// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kelvane {

Banner::Banner(QWidget *parent) : QFrame(parent), m_text(new QLabel(this)), m_close(new QToolButton(this))
{
    setObjectName(u"Banner"_s);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // A pale yellow under black text (contrast above 18:1), as warnings
    // look on most desktops.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(255, 244, 196));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    m_text->setObjectName(u"BannerText"_s);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    // The path in it can be copied.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setAccessibleName(u"Message"_s);
    m_close->setObjectName(u"BannerClose"_s);
    m_close->setText(u"×"_s);
    m_close->setAutoRaise(true);
    m_close->setToolTip(u"Fermer"_s);
    m_close->setAccessibleName(u"Fermer le message"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 4);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_close, 0, Qt::AlignTop);
    connect(m_close, &QToolButton::clicked, this, &QWidget::hide);
    hide();
}

void Banner::showText(const QString &text)
{
    m_text->setText(text);
    m_text->setAccessibleName(text);
    show();
}

QString Banner::text() const
{
    return m_text->text();
}

} // namespace kelvane
