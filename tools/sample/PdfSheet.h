// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// One A4 page standing for a document of the sample database.
struct PdfSheet {
    QString heading;                              // small line above the title
    QString title;
    QList<std::pair<QString, QString>> fields;    // label, value
    QStringList paragraphs;
    QString footnote;
};

// Writes sheet as a one-page PDF at path. Needs a QGuiApplication; may run
// in several threads at once.
bool writePdfSheet(const QString &path, const PdfSheet &sheet, QString *error);
