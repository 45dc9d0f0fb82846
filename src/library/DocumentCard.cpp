// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/DocumentCard.h"

#include "catalogues/BuildingParts.h"
#include "catalogues/CatalogueTreeModel.h"
#include "data/Connection.h"
#include "data/DocumentSql.h"
#include "data/Snapshot.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace kelvane::library {
namespace {

const QString PathSeparator = u" / "_s;

// The columns of one row by name.
class Row {
public:
    Row(const Snapshot &rows, int row) : m_rows(rows), m_row(row)
    {
        // A name that appears twice among the columns keeps its last index, as QHash::insert
        // replaces.
        for (int c = 0; c < rows.columnCount(); ++c)
            m_columns.insert(rows.columnName(c), c);
    }
    QString text(const QString &name) const
    {
        const int c = m_columns.value(name, -1);
        // A missing column and a null cell both give an empty string. Values are trimmed.
        return c < 0 || m_rows.isNull(m_row, c) ? QString() : m_rows.plainString(m_row, c).trimmed();
    }
    bool flag(const QString &name) const
    {
        const int c = m_columns.value(name, -1);
        // A missing column or a null cell counts as false.
        return c >= 0 && !m_rows.isNull(m_row, c) && m_rows.value(m_row, c).toBool();
    }

private:
    const Snapshot &m_rows;
    int m_row;
    QHash<QString, int> m_columns;
};

QStringList partsOf(const Row &row)
{
    const std::vector<BuildingPart> &parts = buildingParts();
    std::vector<bool> listed(parts.size(), false);
    QStringList paths;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const BuildingPart &part = parts[i];
        // The table lists parents before their children.
        const bool underListed = part.parent < 0 || listed[std::size_t(part.parent)];
        // A part is listed only when its own flag is set and its parent is listed too. A set flag
        // under an unlisted parent is ignored.
        listed[i] = underListed && row.flag(part.flag);
        if (!listed[i])
            continue;
        QString path = part.label;
        // Walks the parent chain to the top, prepending each label. A child of "Superstructure"
        // labelled "Béton armé" gives "Superstructure / Béton armé".
        for (int p = part.parent; p >= 0; p = parts[std::size_t(p)].parent)
            path = parts[std::size_t(p)].label + PathSeparator + path;
        paths << path;
    }
    return paths;
}

// The chapters of one hierarchy of RNomChamps (phases "Gn1", levels "Nn1")
// whose flag the document has.
QStringList chaptersOf(const Connection &connection, const Row &row, const QString &hierarchy)
{
    // One query per hierarchy, ordered by Trie and then rowid for chapters sharing a Trie value.
    const auto chapters = connection.run(
        u"SELECT LibelleChamps, nomchamp FROM RNomChamps WHERE Hierarchie = ? ORDER BY Trie, rowid"_s, {hierarchy});
    QStringList labels;
    for (int r = 0; r < chapters->rowCount(); ++r) {
        // nomchamp names a flag column of the document's row. A chapter whose column is absent
        // from that row counts as unflagged.
        if (row.flag(chapters->plainString(r, 1)))
            labels << chapters->plainString(r, 0).trimmed();
    }
    return labels;
}

QString joined(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept << part;
    }
    // Empty parts are dropped before joining, so no separator is doubled or left dangling.
    return kept.join(separator);
}

} // namespace

DocumentCard documentCard(const Connection &connection, const QString &code)
{
    DocumentCard card;
    // The lookup labels come from the join text of DocumentSql::documentJoin(). ORDER BY rowid
    // with LIMIT 1 picks the first row when several share the code.
    const auto rows = connection.run(u"SELECT RTableprincip.*, RNatureDoc.NatureDoc AS \"libellé nature\", "
                                     "RTypeDoc.TypeDoc AS \"libellé type\", "
                                     "RTypeDocDétail.TypeDocDétail AS \"libellé type détaillé\" "_s
                                         + DocumentSql::documentJoin()
                                         + u" WHERE RTableprincip.CodeDoc = ? ORDER BY RTableprincip.rowid LIMIT 1"_s,
                                     {code});
    // No row for the code: found stays false and every other member stays empty.
    if (rows->rowCount() == 0)
        return card;
    const Row row(*rows, 0);
    card.found = true;
    card.code = row.text(u"CodeDoc"_s);
    card.ref = row.text(u"Réfdoc"_s);
    card.title = row.text(u"IntituléDoc"_s);
    card.year = row.text(u"AnnéeEdition"_s);
    card.link = row.text(u"LienDoc"_s);
    // A code without its lookup row is shown as the code itself.
    auto label = [&row](const QString &labelColumn, const QString &codeColumn) {
        const QString text = row.text(labelColumn);
        return text.isEmpty() ? row.text(codeColumn) : text;
    };
    // The list's order is the order the card shows its lines.
    card.fields = {
        {u"Code"_s, card.code},
        {u"Référence"_s, card.ref},
        {u"Intitulé"_s, card.title},
        {u"Complément d'intitulé"_s, row.text(u"ComplIntituleDoc"_s)},
        {u"Nature"_s, label(u"libellé nature"_s, u"NatureDoc"_s)},
        {u"Type"_s, label(u"libellé type"_s, u"TypeDoc"_s)},
        {u"Type détaillé"_s, label(u"libellé type détaillé"_s, u"TypeDocDétail"_s)},
        {u"Année d'édition"_s, card.year},
        {u"Date de version"_s, row.text(u"dateversion"_s)},
        {u"Mots clés"_s, joined({row.text(u"MotCles1"_s), row.text(u"MotCles2"_s)}, u" ; "_s)},
        {u"Fiche"_s, row.flag(u"fiches"_s) ? u"oui"_s : u"non"_s},
        {u"Document"_s, card.link},
    };
    card.buildingParts = partsOf(row);
    // Two more queries on the same connection, one per hierarchy.
    card.phases = chaptersOf(connection, row, u"Gn1"_s);
    card.levels = chaptersOf(connection, row, u"Nn1"_s);
    return card;
}

QString codeOfLink(const Connection &connection, const QString &link)
{
    const auto rows
        = connection.run(u"SELECT CodeDoc FROM RTableprincip WHERE LienDoc = ? ORDER BY rowid LIMIT 1"_s, {link});
    // Empty when no document has that link.
    return rows->rowCount() > 0 ? rows->plainString(0, 0) : QString();
}

void addTreePaths(DocumentCard &card, const QString &treeName, const CatalogueTreeModel &tree)
{
    if (card.link.isEmpty())
        return;
    // Scans every node, so a document reached through several nodes gets one path for each.
    for (TreeNode node = 0; node < tree.nodeCount(); ++node) {
        if (tree.link(node) != card.link)
            continue;
        QStringList path;
        // Climbs to the root, prepending each node's text, so the path reads from the top down.
        for (TreeNode at = node; at != NoNode; at = tree.parentOf(at))
            path.prepend(tree.text(at));
        card.treePaths << treeName + PathSeparator + path.join(PathSeparator);
    }
}

QString referenceText(const DocumentCard &card)
{
    // With ref "A", an empty title and year "2020", gives "A, 2020".
    return joined({card.ref, card.title, card.year}, u", "_s);
}

} // namespace kelvane::library
