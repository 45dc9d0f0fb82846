// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace testing {

// A real PDF at path with one page per entry of pages, each page's text
// drawn with QPainter; an empty entry gives a page with only a frame drawn
// (no text). Needs a QGuiApplication.
bool writeTextPdf(const QString &path, const QStringList &pages);

// A file that starts like a PDF and goes on with garbage.
bool writeDamagedPdf(const QString &path);

} // namespace testing
