// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRandomGenerator>
#include <QString>

// Text and PDFs for the full-text benchmarks, the same for the same seed.
namespace kelvane::bench {

// Plausible running text: words of a building vocabulary, and some made-up
// ones so that the vocabulary is not tiny.
QString paragraph(QRandomGenerator &random, int words);

// A real PDF of that many pages of such text, drawn with QPainter (needs a
// QGuiApplication); extra, when given, ends the first page.
bool writePdf(const QString &path, int pages, QRandomGenerator &random, const QString &extra = {});

} // namespace kelvane::bench
