// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/CountBand.h"

#include "widgets/DBText.h"
#include "widgets/FloatingLayout.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace kelvane {

CountBand::CountBand(const Design &design, QWidget *parent) : QFrame(parent)
{
    setObjectName(design.bandName);
    setFixedHeight(25);
    setFrameShape(QFrame::StyledPanel);

    m_label = new QLabel(u"Document(s) trouvé(s) :"_s, this);
    m_label->setObjectName(design.labelName);
    m_label->setWordWrap(true);
    m_label->setCursor(Qt::PointingHandCursor);
    m_count = new DBText(this);
    m_count->setObjectName(design.countName);
    m_count->setAlignment(Qt::AlignCenter);
    QFont font;
    font.setFamilies({u"MS Sans Serif"_s, u"Microsoft Sans Serif"_s, u"Liberation Sans"_s, u"DejaVu Sans"_s});
    font.setPixelSize(13);
    font.setBold(true);
    m_count->setFont(font);
    m_count->setDataField(u"nombreEnr"_s);
    for (QLabel *label : {m_label, static_cast<QLabel *>(m_count)}) {
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, QColor(240, 202, 166));
        label->setPalette(palette);
    }
    auto *floating = new FloatingLayout(this, {design.designWidth, 25});
    floating->addFloating(m_label, design.label);
    floating->addFloating(m_count, design.count);
}

void CountBand::setDataSource(DataSource *countSource)
{
    m_count->setDataSource(countSource);
}

} // namespace kelvane
