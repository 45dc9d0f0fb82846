// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/CurrentDocuments.h"

#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/DocumentOpener.h"
#include "data/FieldKind.h"
#include "data/Snapshot.h"
#include "data/TableColumns.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <array>

#include <xxhash.h>

using namespace Qt::StringLiterals;

namespace kelvane::library {
namespace {

// The document table's fields, in the order of DocumentState's members and of the columns
// documentRows() selects. Both readers rely on that order by position.
const QString DocumentTable = u"RTableprincip"_s;
const std::array<QString, 6> DocumentFields
    = {u"CodeDoc"_s, u"Réfdoc"_s, u"IntituléDoc"_s, u"AnnéeEdition"_s, u"dateversion"_s, u"LienDoc"_s};

// A cell as Snapshot::plainString() writes it once the copy's table holds
// it: the same value of the same kind (the copy's columns are declared with
// the columns' kinds), through the same writing. Dates are written once per
// distinct text: a reference has far fewer dates than documents.
class PlainCells {
public:
    QString at(const TableColumns::Column &column, int row)
    {
        // A null cell gives an empty string, as DocumentState records null year and version.
        if (column.isNull(row))
            return {};
        switch (column.kind) {
        case TableColumns::Kind::Text:
            return QString::fromUtf8(column.textAt(row));
        case TableColumns::Kind::DateTime: {
            const QByteArrayView text = column.textAt(row);
            // The cache is keyed by the stored bytes, which point into the columns. PlainCells
            // must not outlive the columns it reads, so it is only made as a local of
            // documentStates().
            auto found = m_dates.constFind(text);
            if (found == m_dates.constEnd()) {
                // Parses the stored text into a date and writes it with plainString(), the path a
                // snapshot cell takes. The two readers then give identical text.
                const QVariant value = dateTimeFromStorage(QString::fromUtf8(text));
                found = m_dates.insert(text, plainString(FieldKind::DateTime, value));
            }
            return *found;
        }
        case TableColumns::Kind::Integer:
            return plainString(FieldKind::Integer, QVariant(qint64(column.integer(row))));
        case TableColumns::Kind::Boolean:
            return plainString(FieldKind::Boolean, QVariant(column.boolean(row)));
        case TableColumns::Kind::Other:
            break; // every row null
        }
        return {};
    }

private:
    QHash<QByteArrayView, QString> m_dates; // the views point into the columns
};

} // namespace

std::shared_ptr<const Snapshot> documentRows(const Connection &connection)
{
    // ORDER BY rowid keeps the file's row order. The column positions 0 to 5 are the ones
    // documentStates(const Snapshot &) reads.
    return connection.run(u"SELECT CodeDoc, \"Réfdoc\", \"IntituléDoc\", \"AnnéeEdition\", dateversion, LienDoc "
                          "FROM RTableprincip ORDER BY rowid"_s,
                          {});
}

QString documentFileKey(const QString &path)
{
    // An absolute path is made relative to the current folder, and a relative one is only cleaned.
    // With /work as the current folder, "/work/doc/X.pdf" and "./doc/X.pdf" both become
    // "doc/X.pdf".
    return QDir::cleanPath(QDir::isRelativePath(path) ? path : QDir::current().relativeFilePath(path));
}

DocumentsByFile documentsByFile(const DocumentStates &documents)
{
    DocumentsByFile byFile;
    byFile.reserve(documents.size());
    for (qsizetype i = 0; i < documents.size(); ++i) {
        // Documents without a link are skipped. QHash::insert replaces an existing key, so a later
        // row naming the same file wins.
        if (!documents[i].link.isEmpty())
            byFile.insert(documentFileKey(documentPath(documents[i].link)), i);
    }
    return byFile;
}

QString pdfStamp(const QString &link)
{
    if (link.isEmpty())
        return {};
    const QString path = documentPath(link);
    // A link resolving outside the document folder gets no stamp, as if there were no file.
    if (!insideDocumentFolder(path))
        return {};
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    // Only the size and the modification time in milliseconds are hashed, and the PDF's content is
    // never read. A change to either gives a new stamp, written as hexadecimal text.
    const qint64 stamp[2] = {info.size(), info.lastModified().toMSecsSinceEpoch()};
    return QString::number(XXH3_64bits(stamp, sizeof stamp), 16);
}

DocumentStates documentStates(const Snapshot &rows, bool withPdf)
{
    DocumentStates documents;
    documents.reserve(rows.rowCount());
    for (int row = 0; row < rows.rowCount(); ++row) {
        // Columns by position, in the order of the SELECT in documentRows().
        DocumentState d{rows.plainString(row, 0),
                        rows.plainString(row, 1),
                        rows.plainString(row, 2),
                        rows.plainString(row, 3),
                        rows.plainString(row, 4),
                        rows.plainString(row, 5),
                        {}};
        // Stamping reads the file system for each row, so a caller that does not need stamps
        // passes withPdf false.
        if (withPdf)
            d.pdf = pdfStamp(d.link);
        documents.append(std::move(d));
    }
    return documents;
}

DocumentStates documentStates(const TableColumns &columns, bool withPdf)
{
    // Every required table and column is checked before any row is read. A missing one throws and
    // no document list is returned.
    const TableColumns::Table *table = columns.table(DocumentTable);
    if (!table)
        throw DatabaseError(u"La table « %1 » est absente de la base de données."_s.arg(DocumentTable));
    std::array<const TableColumns::Column *, DocumentFields.size()> fields{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i] = table->column(DocumentFields[i]);
        if (!fields[i])
            throw DatabaseError(
                u"La colonne « %1.%2 » est absente de la base de données."_s.arg(DocumentTable, DocumentFields[i]));
    }
    // One date cache for all six columns and every row, so each distinct date text is parsed once.
    PlainCells cells;
    DocumentStates documents;
    documents.reserve(table->rowCount);
    for (int row = 0; row < table->rowCount; ++row) {
        DocumentState d{cells.at(*fields[0], row),
                        cells.at(*fields[1], row),
                        cells.at(*fields[2], row),
                        cells.at(*fields[3], row),
                        cells.at(*fields[4], row),
                        cells.at(*fields[5], row),
                        {}};
        if (withPdf)
            d.pdf = pdfStamp(d.link);
        documents.append(std::move(d));
    }
    return documents;
}

} // namespace kelvane::library
