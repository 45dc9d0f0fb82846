// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace kelvane {

// A place of a page that holds one of the words looked for.
struct PageMark {
    int page = 0; // from 1
    QRectF box;   // points on the page
};

// What kelvane-pdfpage answered (see PdfPageProtocol.h), checked: our own
// child, but one that has read a hostile file.
struct PageAnswer {
    QString error; // the child's French reason; empty with a page
    bool broken = false; // the answer does not follow the protocol
    int pageCount = 0;
    int page = 0; // the page drawn, from 1
    QSizeF points; // its size
    QList<PageMark> marks;
    QImage image;

    bool ok() const { return error.isEmpty() && !broken; }

    static PageAnswer parse(const QByteArray &answer);
};

} // namespace kelvane
