// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/DocumentsFromColumns.h"

#include "data/DocumentSql.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace kelvane::DocumentsFromColumns {

namespace {

using Column = TableColumns::Column;
using Kind = TableColumns::Kind;

const QString Documents = u"RTableprincip"_s;

std::string_view bytesOf(QByteArrayView view)
{
    return {view.data(), std::size_t(view.size())};
}

FieldKind fieldKind(Kind kind)
{
    switch (kind) {
    case Kind::Integer: return FieldKind::Integer;
    case Kind::Boolean: return FieldKind::Boolean;
    case Kind::DateTime: return FieldKind::DateTime;
    case Kind::Text:
    case Kind::Other: break; // an unread column is null text
    }
    return FieldKind::Text;
}

// A lookup joined on its code: for each document, the lookup row whose code
// is the document's (-1 for none). Codes are texts on both sides and texts
// compare byte for byte, as the engine compares them; a code listed twice
// would repeat documents, which is left to the query.
std::optional<std::vector<int>> joined(const TableColumns::Table &documents, const Column &documentCode,
                                       const TableColumns::Table &lookup, const Column &lookupCode)
{
    if (documentCode.kind != Kind::Text || lookupCode.kind != Kind::Text)
        return std::nullopt;
    std::unordered_map<std::string_view, int> rows;
    rows.reserve(std::size_t(lookup.rowCount));
    for (int row = 0; row < lookup.rowCount; ++row) {
        if (!lookupCode.isNull(row) && !rows.emplace(bytesOf(lookupCode.textAt(row)), row).second)
            return std::nullopt;
    }
    std::vector<int> match(std::size_t(documents.rowCount), -1);
    for (int row = 0; row < documents.rowCount; ++row) {
        if (documentCode.isNull(row))
            continue;
        if (const auto found = rows.find(bytesOf(documentCode.textAt(row))); found != rows.end())
            match[std::size_t(row)] = found->second;
    }
    return match;
}

// One column of the result: a document column (rows: null), or a lookup
// column through the rows it joins.
Snapshot::ColumnValues columnValues(const Column &column, int rowCount, const std::vector<int> *rows,
                                    StringPool &pool)
{
    Snapshot::ColumnValues values;
    values.name = QString::fromUtf8(column.name);
    values.kind = fieldKind(column.kind);
    values.nulls.resize(std::size_t(rowCount));
    switch (values.kind) {
    case FieldKind::Text:
    case FieldKind::DateTime: values.ids.resize(std::size_t(rowCount)); break;
    case FieldKind::Integer: values.ints.resize(std::size_t(rowCount)); break;
    case FieldKind::Boolean: values.bits.resize(std::size_t(rowCount)); break;
    }
    // A lookup's texts are interned once per lookup row.
    std::unordered_map<int, std::uint32_t> lookupIds;
    StringPool::Batch interned(pool);
    for (int r = 0; r < rowCount; ++r) {
        const int from = rows ? (*rows)[std::size_t(r)] : r;
        const bool null = from < 0 || column.kind == Kind::Other || column.isNull(from);
        values.nulls[std::size_t(r)] = null;
        if (null)
            continue;
        switch (values.kind) {
        case FieldKind::Text:
        case FieldKind::DateTime:
            if (rows) {
                auto [kept, added] = lookupIds.try_emplace(from, 0);
                if (added)
                    kept->second = interned.internLasting(column.textAt(from).data(), int(column.textAt(from).size()));
                values.ids[std::size_t(r)] = kept->second;
            } else {
                const QByteArrayView text = column.textAt(from);
                values.ids[std::size_t(r)] = interned.internLasting(text.data(), int(text.size()));
            }
            break;
        case FieldKind::Integer: values.ints[std::size_t(r)] = column.integer(from); break;
        case FieldKind::Boolean: values.bits[std::size_t(r)] = column.boolean(from); break;
        }
    }
    return values;
}

bool namesRowid(const TableColumns::Table &table)
{
    // A column of that name is what "rowid" means in a query.
    for (const QString &name : {u"rowid"_s, u"oid"_s, u"_rowid_"_s}) {
        if (table.column(name))
            return true;
    }
    return false;
}

// A yes/no column (a flag or the data-sheet mark): true as "=true" tests it.
const Column *flagColumn(const TableColumns::Table &documents, const QString &name)
{
    const Column *column = documents.column(name);
    return column && column->kind == Kind::Boolean ? column : nullptr;
}

bool isTrue(const Column &flag, int row)
{
    return !flag.isNull(row) && flag.boolean(row);
}

} // namespace

std::shared_ptr<const Snapshot> projection(const TableColumns &columns, const std::shared_ptr<StringPool> &pool)
{
    const TableColumns::Table *documents = columns.table(Documents);
    if (!documents || namesRowid(*documents))
        return nullptr;
    // The joins of DocumentSql::documentJoin(): lookup table, its code, the
    // document column holding the code.
    struct Lookup {
        QString table, code, documentCode;
        const TableColumns::Table *found = nullptr;
        std::vector<int> rows;
    };
    Lookup lookups[] = {{u"RNatureDoc"_s, u"codeNatureDoc"_s, u"NatureDoc"_s, nullptr, {}},
                        {u"RTypeDoc"_s, u"codeTypeDoc"_s, u"TypeDoc"_s, nullptr, {}},
                        {u"RTypeDocDétail"_s, u"codeTypeDocDétail"_s, u"TypeDocDétail"_s, nullptr, {}}};
    for (Lookup &lookup : lookups) {
        lookup.found = columns.table(lookup.table);
        const Column *code = lookup.found ? lookup.found->column(lookup.code) : nullptr;
        const Column *documentCode = documents->column(lookup.documentCode);
        if (!code || !documentCode)
            return nullptr;
        std::optional<std::vector<int>> rows = joined(*documents, *documentCode, *lookup.found, *code);
        if (!rows)
            return nullptr;
        lookup.rows = std::move(*rows);
    }

    const int rowCount = documents->rowCount;
    std::vector<Snapshot::ColumnValues> values;
    for (const QString &qualified : DocumentSql::fullProjection()) {
        const QString table = qualified.section(u'.', 0, 0), name = qualified.section(u'.', 1);
        const Lookup *lookup = nullptr;
        for (const Lookup &l : lookups) {
            if (l.table == table)
                lookup = &l;
        }
        const TableColumns::Table *from = lookup ? lookup->found : documents;
        const Column *column = from->column(name);
        if (!column || (!lookup && table != Documents))
            return nullptr;
        values.push_back(columnValues(*column, rowCount, lookup ? &lookup->rows : nullptr, *pool));
    }
    // The rowid: the place in the file, from 1. A result without rows
    // cannot tell an expression's kind, and keeps it as text.
    Snapshot::ColumnValues rowid{u"rowid"_s, rowCount > 0 ? FieldKind::Integer : FieldKind::Text, {}, {}, {}, {}};
    rowid.ints.resize(std::size_t(rowCount));
    std::iota(rowid.ints.begin(), rowid.ints.end(), qint64(1));
    rowid.nulls.assign(std::size_t(rowCount), false);
    values.push_back(std::move(rowid));
    return Snapshot::fromColumns(std::move(values), rowCount, pool);
}

std::optional<std::vector<std::vector<qint64>>> listSelections(const TableColumns &columns, const QStringList &flags)
{
    const TableColumns::Table *documents = columns.table(Documents);
    if (!documents || namesRowid(*documents))
        return std::nullopt;
    const Column *sheets = flagColumn(*documents, u"fiches"_s);
    const Column *order = documents->column(u"TrieDoc"_s);
    const Column *year = documents->column(u"AnnéeEdition"_s);
    if (!sheets || !order || order->kind != Kind::Integer || !year || year->kind != Kind::Integer)
        return std::nullopt;
    std::vector<const Column *> picks;
    for (const QString &flag : flags) {
        picks.push_back(flag.isEmpty() ? nullptr : flagColumn(*documents, flag));
        if (!flag.isEmpty() && !picks.back())
            return std::nullopt;
    }
    // ORDER BY TrieDoc, AnnéeEdition DESC, rowid: null first going up, last
    // going down; the file's order among ties.
    std::vector<int> ordered(std::size_t(documents->rowCount));
    std::iota(ordered.begin(), ordered.end(), 0);
    std::stable_sort(ordered.begin(), ordered.end(), [&](int a, int b) {
        const bool na = order->isNull(a), nb = order->isNull(b);
        if (na != nb)
            return na;
        if (!na && order->integer(a) != order->integer(b))
            return order->integer(a) < order->integer(b);
        const bool ya = year->isNull(a), yb = year->isNull(b);
        if (ya != yb)
            return yb;
        return !ya && year->integer(a) > year->integer(b);
    });
    std::vector<std::vector<qint64>> selections(picks.size());
    for (const int row : ordered) {
        // "flag = true and fiches <> true": a null mark picks nothing.
        const bool sheet = isTrue(*sheets, row);
        const bool notSheet = !sheets->isNull(row) && !sheet;
        for (std::size_t i = 0; i < picks.size(); ++i) {
            if (picks[i] ? isTrue(*picks[i], row) && notSheet : sheet)
                selections[i].push_back(qint64(row) + 1);
        }
    }
    return selections;
}

std::optional<UsedCodes> usedCodes(const TableColumns &columns, const QStringList &flags, StringPool &pool)
{
    const TableColumns::Table *documents = columns.table(Documents);
    if (!documents)
        return std::nullopt;
    const Column *type = documents->column(u"TypeDoc"_s);
    const Column *detail = documents->column(u"TypeDocDétail"_s);
    // The codes are compared with the lookups' by pool id: both texts.
    if (!type || type->kind != Kind::Text || !detail || detail->kind != Kind::Text)
        return std::nullopt;
    std::vector<const Column *> picks;
    for (const QString &flag : flags) {
        picks.push_back(flagColumn(*documents, flag));
        if (!picks.back())
            return std::nullopt;
    }
    UsedCodes used{std::vector<std::unordered_set<std::uint32_t>>(picks.size()),
                   std::vector<std::unordered_set<std::uint32_t>>(picks.size())};
    for (int row = 0; row < documents->rowCount; ++row) {
        std::uint32_t typeId = StringPool::NullId, detailId = StringPool::NullId;
        for (std::size_t i = 0; i < picks.size(); ++i) {
            if (!isTrue(*picks[i], row))
                continue;
            if (!type->isNull(row)) {
                if (typeId == StringPool::NullId)
                    typeId = pool.internLasting(type->textAt(row).data(), int(type->textAt(row).size()));
                used.types[i].insert(typeId);
            }
            if (!detail->isNull(row)) {
                if (detailId == StringPool::NullId)
                    detailId = pool.internLasting(detail->textAt(row).data(), int(detail->textAt(row).size()));
                used.details[i].insert(detailId);
            }
        }
    }
    return used;
}

} // namespace kelvane::DocumentsFromColumns
