// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestPdf.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace testing {

bool writeTextPdf(const QString &path, const QStringList &pages)
{
    QPdfWriter writer(path);
    // At 72 dots per inch one painter unit is one PDF point. A4 with no margins is about 595 by
    // 842 points, so the text rectangle (50 to 530 wide, 50 to 750 high) lies inside the page.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.setFont(QFont(u"DejaVu Sans"_s, 12));
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        if (pages.at(i).isEmpty())
            painter.drawRect(50, 50, 200, 100);
        else
            painter.drawText(QRect(50, 50, 480, 700), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, pages.at(i));
    }
    // The result of end tells whether the file was written.
    return painter.end();
}

bool writeDamagedPdf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray bytes = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R";
    // The fixed seed 13 gives the same 4096 garbage bytes on every run, after a catalog object
    // that is never closed.
    QRandomGenerator random(13);
    for (int i = 0; i < 4096; ++i)
        bytes.append(char(random.bounded(256)));
    // True only when every byte was written.
    return file.write(bytes) == bytes.size();
}

} // namespace testing
