// SPDX-License-Identifier: GPL-3.0-or-later
#include "PdfSheet.h"

#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

using namespace Qt::StringLiterals;

namespace {

// Every coordinate below is in device dots at this resolution, and the writer is set to it, so the
// lengths from mm() come out at the right physical size.
constexpr int kResolution = 150;   // dots per inch; plenty for text

// Converts millimetres to dots and truncates; for example, mm(20) = 20 × 150 / 25.4 ≈ 118.1, which
// gives 118.
int mm(double millimetres) { return int(millimetres * kResolution / 25.4); }

// Draws text wrapped in a band of the given width from y; returns the y below it.
int drawBlock(QPainter &painter, const QFont &font, int y, int width, const QString &text)
{
    painter.setFont(font);
    // The band starts at the 20 mm left margin, and its 200 mm height is only an upper bound; used
    // reports the height the wrapped text really took.
    const QRect box(mm(20), y, width, mm(200));
    QRect used;
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text, &used);
    // QRect::bottom() is top + height − 1, so adding 1 gives the first free row under the text.
    return used.bottom() + 1;
}

} // namespace

bool writePdfSheet(const QString &path, const PdfSheet &sheet, QString *error)
{
    {
        // The writer lives in this inner block so that it is destroyed, and the file finished,
        // before the existence check below.
        QPdfWriter writer(path);
        writer.setResolution(kResolution);
        // Zero margins put the origin at the paper's edge; the 20 mm side margins are applied by
        // hand through mm(20).
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        writer.setTitle(sheet.title);
        writer.setCreator(u"kelvane-mksample"_s);

        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = u"%1: cannot write the PDF"_s.arg(path);
            return false;
        }
        // The text band is the page width less 20 mm on each side: about 1240 − 2 × 118 = 1004
        // dots on A4.
        const int width = writer.width() - 2 * mm(20);
        // One face: embedding a face in each file costs more than all the drawing.
        const QString family = u"DejaVu Sans"_s;
        const QFont small(family, 9);
        const QFont big(family, 18);
        const QFont normal(family, 11);
        const QColor accent(0x1f, 0x4e, 0x79);

        painter.setPen(accent);
        int y = drawBlock(painter, small, mm(15), width, sheet.heading);
        painter.drawLine(mm(20), y + mm(2), mm(20) + width, y + mm(2));
        painter.setPen(Qt::black);
        y = drawBlock(painter, big, y + mm(8), width, sheet.title) + mm(6);

        for (const auto &[name, value] : sheet.fields) {
            painter.setFont(normal);
            painter.setPen(accent);
            const int labelWidth = mm(45);
            painter.drawText(QRect(mm(20), y, labelWidth, mm(10)), Qt::AlignLeft | Qt::AlignTop, name);
            painter.setPen(Qt::black);
            QRect used;
            painter.drawText(QRect(mm(20) + labelWidth, y, width - labelWidth, mm(40)),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, value, &used);
            // The row advances by the taller of the wrapped value and one line of text, so an
            // empty value still takes a line, and then by a 2 mm gap.
            y = std::max(used.bottom() + 1, y + painter.fontMetrics().height()) + mm(2);
        }
        y += mm(4);
        for (const QString &paragraph : sheet.paragraphs)
            y = drawBlock(painter, normal, y, width, paragraph) + mm(3);

        if (!sheet.footnote.isEmpty()) {
            painter.setPen(Qt::darkGray);
            // The footnote sits 30 mm above the bottom edge whatever y has reached.
            drawBlock(painter, small, writer.height() - mm(30), width, sheet.footnote);
        }
        if (!painter.end()) {
            if (error)
                *error = u"%1: cannot write the PDF"_s.arg(path);
            return false;
        }
    }
    // This runs only after the writer has been destroyed.
    if (QFile::exists(path))
        return true;
    if (error)
        *error = u"%1: not written"_s.arg(path);
    return false;
}
