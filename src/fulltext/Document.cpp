// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/Document.h"

#include "data/DatabaseError.h"
#include "data/TableColumns.h"

using namespace Qt::StringLiterals;

namespace kelvane::fulltext {

namespace {

using Columns = std::array<const TableColumns::Column *, DocumentList::kFields>;

// The document table's columns, in the order of DocumentList::Field.
Columns documentColumns(const TableColumns &columns, int *rowCount)
{
    static const QString table = u"RTableprincip"_s;
    static const std::array<QString, DocumentList::kFields> names = {
        u"CodeDoc"_s, u"Réfdoc"_s, u"IntituléDoc"_s, u"ComplIntituleDoc"_s, u"MotCles1"_s, u"MotCles2"_s, u"LienDoc"_s};
    const TableColumns::Table *documents = columns.table(table);
    if (!documents)
        throw DatabaseError(u"La table « %1 » est absente de la base de données."_s.arg(table));
    Columns fields{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        fields[i] = documents->column(names[i]);
        if (!fields[i])
            throw DatabaseError(u"La colonne « %1.%2 » est absente de la base de données."_s.arg(table, names[i]));
    }
    *rowCount = documents->rowCount;
    return fields;
}

// A cell as the engine would give it as text: numbers and yes/no values
// written out, Null as a null string. Text is handed over without a copy;
// other kinds are written into spare.
QByteArrayView textUtf8(const TableColumns::Column &column, int row, QByteArray &spare)
{
    if (column.isNull(row))
        return {};
    switch (column.kind) {
    case TableColumns::Kind::Text:
    case TableColumns::Kind::DateTime:
        return column.textAt(row);
    case TableColumns::Kind::Integer:
        spare = QByteArray::number(column.integer(row));
        return spare;
    case TableColumns::Kind::Boolean:
        return column.boolean(row) ? "1" : "0";
    case TableColumns::Kind::Other:
        break;
    }
    return {};
}

QString text(const TableColumns::Column &column, int row)
{
    QByteArray spare;
    const QByteArrayView utf8 = textUtf8(column, row, spare);
    return utf8.isNull() ? QString() : QString::fromUtf8(utf8);
}

} // namespace

DocumentList::DocumentList(const QList<Document> &documents)
{
    reserve(documents.size());
    for (const Document &document : documents) {
        const std::array<QByteArray, kFields> utf8{document.code.toUtf8(),      document.reference.toUtf8(),
                                                   document.title.toUtf8(),     document.complement.toUtf8(),
                                                   document.keywords1.toUtf8(), document.keywords2.toUtf8(),
                                                   document.link.toUtf8()};
        std::array<QByteArrayView, kFields> fields;
        for (std::size_t i = 0; i < kFields; ++i)
            fields[i] = utf8[i];
        append(fields);
    }
    squeeze();
}

Document DocumentList::at(qsizetype document) const
{
    return {field(document, Code),      field(document, Reference), field(document, Title), field(document, Complement),
            field(document, Keywords1), field(document, Keywords2), field(document, Link)};
}

QString DocumentList::field(qsizetype document, Field field) const
{
    const QByteArrayView utf8 = fieldUtf8(document, field);
    return utf8.isEmpty() ? QString() : QString::fromUtf8(utf8);
}

QByteArrayView DocumentList::fieldUtf8(qsizetype document, Field field) const
{
    const std::size_t i = std::size_t(document) * kFields + field;
    const std::uint32_t start = i == 0 ? 0 : m_ends[i - 1];
    return QByteArrayView(m_text).sliced(start, m_ends[i] - start);
}

void DocumentList::append(const std::array<QByteArrayView, kFields> &fields)
{
    for (const QByteArrayView field : fields) {
        m_text.append(field);
        m_ends.push_back(std::uint32_t(m_text.size()));
    }
}

void DocumentList::squeeze()
{
    m_text.squeeze();
    m_ends.shrink_to_fit();
}

DocumentList readDocumentList(const TableColumns &columns)
{
    int rowCount = 0;
    const Columns fields = documentColumns(columns, &rowCount);
    DocumentList list;
    list.reserve(rowCount);
    for (int row = 0; row < rowCount; ++row) {
        std::array<QByteArrayView, DocumentList::kFields> cells;
        std::array<QByteArray, DocumentList::kFields> spares;
        for (std::size_t i = 0; i < cells.size(); ++i)
            cells[i] = textUtf8(*fields[i], row, spares[i]);
        list.append(cells);
    }
    list.squeeze();
    return list;
}

QList<Document> readDocuments(const TableColumns &columns)
{
    int rowCount = 0;
    const Columns fields = documentColumns(columns, &rowCount);
    QList<Document> list;
    list.reserve(rowCount);
    for (int row = 0; row < rowCount; ++row) {
        list.append({text(*fields[0], row), text(*fields[1], row), text(*fields[2], row), text(*fields[3], row),
                     text(*fields[4], row), text(*fields[5], row), text(*fields[6], row)});
    }
    return list;
}

} // namespace kelvane::fulltext
