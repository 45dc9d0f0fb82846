// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Snapshot.h"
#include "library/CodeIndex.h"
#include "library/DocumentMemory.h"
#include "library/DocumentState.h"

#include <QList>
#include <QVariantList>

namespace kelvane::library {

// The rows of "Mes documents": the favourites, then the recent documents,
// each as the reference holds it now (its current reference, title and
// link), or as it was remembered with "retiré de la base" when the
// reference no longer holds it: such a row is shown, never dropped.
// Columns: Liste, CodeDoc, Réfdoc, IntituléDoc, État, Date, LienDoc.
QList<Snapshot::ColumnDecl> myDocumentColumns();
QList<QVariantList> myDocumentRows(const DocumentMemory &memory, const DocumentStates &current);
// The same with current's index made already (codes of current).
QList<QVariantList> myDocumentRows(const DocumentMemory &memory, const DocumentStates &current, const CodeIndex &codes);

// The value of the column État for a document the reference no longer holds.
QString withdrawnState();

// The rows of the change list: CodeDoc, Réfdoc, IntituléDoc, Changement,
// AnnéeEdition, LienDoc (empty for a withdrawn document: nothing to open).
QList<Snapshot::ColumnDecl> changeColumns();

} // namespace kelvane::library
