// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/MyDocuments.h"

#include "library/CodeIndex.h"

using namespace Qt::StringLiterals;

namespace kelvane::library {

// Seven Text columns, in the order in which myDocumentRows fills each row's values.
QList<Snapshot::ColumnDecl> myDocumentColumns()
{
    return {{u"Liste"_s, FieldKind::Text},       {u"CodeDoc"_s, FieldKind::Text}, {u"Réfdoc"_s, FieldKind::Text},
            {u"IntituléDoc"_s, FieldKind::Text}, {u"État"_s, FieldKind::Text},    {u"Date"_s, FieldKind::Text},
            {u"LienDoc"_s, FieldKind::Text}};
}

QString withdrawnState()
{
    return u"retiré de la base"_s;
}

// Builds a CodeIndex of current on each call; the other overload takes one already made, for
// callers that build it once.
QList<QVariantList> myDocumentRows(const DocumentMemory &memory, const DocumentStates &current)
{
    return myDocumentRows(memory, current, CodeIndex(current));
}

QList<QVariantList> myDocumentRows(const DocumentMemory &memory, const DocumentStates &current, const CodeIndex &index)
{
    QList<QVariantList> rows;
    // index.find gives the document's position in current, or a negative value when current has no
    // such code.
    auto add = [&](const QString &list, const RememberedDocument &remembered) {
        const qsizetype at = index.find(remembered.code);
        // The remembered time is shown in local time, as day/month/year then hours:minutes.
        const QString when = remembered.when.toLocalTime().toString(u"dd/MM/yyyy HH:mm"_s);
        if (at < 0) {
            // A withdrawn row keeps the remembered code, reference and title, and its LienDoc
            // stays empty, so it has nothing to open.
            rows.append({list, remembered.code, remembered.ref, remembered.title, withdrawnState(), when, QString()});
            return;
        }
        const DocumentState &now = current[at];
        rows.append({list, now.code, now.ref, now.title, QString(), when, now.link});
    };
    // Each list is added on its own, so a document that is both a favourite and recent yields two
    // rows, the Favori one first.
    for (const RememberedDocument &favourite : memory.favourites())
        add(u"Favori"_s, favourite);
    for (const RememberedDocument &recent : memory.recent())
        add(u"Récent"_s, recent);
    return rows;
}

QList<Snapshot::ColumnDecl> changeColumns()
{
    return {{u"CodeDoc"_s, FieldKind::Text},      {u"Réfdoc"_s, FieldKind::Text},
            {u"IntituléDoc"_s, FieldKind::Text},  {u"Changement"_s, FieldKind::Text},
            {u"AnnéeEdition"_s, FieldKind::Text}, {u"LienDoc"_s, FieldKind::Text}};
}

} // namespace kelvane::library
