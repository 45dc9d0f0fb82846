// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kelvane {
class CatalogueTreeModel;
class Connection;
} // namespace kelvane

namespace kelvane::library {

// One line of a document card: a label and what the document says there.
struct CardField {
    QString label;
    QString value;

    friend bool operator==(const CardField &, const CardField &) = default;
};

// Everything the reference says about one document, for its card.
struct DocumentCard {
    bool found = false;
    QString code;            // CodeDoc
    QString ref;             // Réfdoc
    QString title;           // IntituléDoc
    QString year;            // AnnéeEdition
    QString link;            // LienDoc
    QList<CardField> fields; // every descriptive field, labels in French, in reading order
    // The building-part categories that list it, each as its path of
    // labels ("Superstructure / Béton armé"), in the trees' order; a
    // category counts only under parents that list it too, as in the trees.
    QStringList buildingParts;
    QStringList phases;    // labels of the phase chapters whose flag it has
    QStringList levels;    // labels of the documentary levels whose flag it has
    QStringList treePaths; // filled by addTreePaths()
};

// Reads the card of the document whose CodeDoc is code (its first row if
// several have it); found stays false when none has. Runs queries: the
// connection's thread. Throws DatabaseError.
DocumentCard documentCard(const Connection &connection, const QString &code);

// The CodeDoc of the first document with that link (what a catalogue node
// carries); empty when none has it. Throws DatabaseError.
QString codeOfLink(const Connection &connection, const QString &link);

// Adds the paths, from the top of the tree named treeName down to the
// node, of every node of the tree that leads to the card's document (its
// link travels with the node), each as "Phasage / Réalisation / … / node".
void addTreePaths(DocumentCard &card, const QString &treeName, const CatalogueTreeModel &tree);

// What "Copier la référence" puts on the clipboard: reference, title and
// edition year, the empty ones left out.
QString referenceText(const DocumentCard &card);

} // namespace kelvane::library
