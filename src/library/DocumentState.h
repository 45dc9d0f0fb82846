// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace kelvane::library {

// What is remembered of one document between two openings of a reference:
// enough to tell it new, withdrawn, revised or given another PDF, and to
// name it once it is gone.
struct DocumentState {
    QString code;    // CodeDoc
    QString ref;     // Réfdoc
    QString title;   // IntituléDoc
    QString year;    // AnnéeEdition, as text (empty for null)
    QString version; // dateversion, ISO text (empty for null)
    QString link;    // LienDoc
    QString pdf;     // hash of the PDF's size and date; empty when there is no file

    friend bool operator==(const DocumentState &, const DocumentState &) = default;
};

using DocumentStates = QList<DocumentState>;

} // namespace kelvane::library
