// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibmdbTables.h"

// glib first: mdbtools.h includes it inside extern "C".
#include <glib.h>
#include <mdbtools.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Deleters that let unique_ptr close the handle and free table definitions on every return path.
struct HandleCloser {
    void operator()(MdbHandle *mdb) const { mdb_close(mdb); }
};
struct TableFreer {
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};
using Handle = std::unique_ptr<MdbHandle, HandleCloser>;
using TableDef = std::unique_ptr<MdbTableDef, TableFreer>;

// Passed to mdb_set_bind_size and used as the size of every column buffer, so the two always
// agree.
constexpr int BindSize = 4096; // 255 characters of UTF-8 fit easily

QVariant valueOf(MdbHandle *mdb, MdbColumn *col, const MdbField &field, const std::vector<char> &bound)
{
    // Tested before the null check, so a boolean never comes back as a null QVariant; only the
    // bound text "1" makes it true.
    if (col->col_type == MDB_BOOL)
        return QByteArrayView(bound.data()) == "1";
    if (field.is_null)
        return {};
    switch (col->col_type) {
    case MDB_LONGINT:
    case MDB_INT:
        // Integers are parsed from the bound text.
        return QByteArray(bound.data()).toInt();
    case MDB_DATETIME:
    case MDB_DOUBLE:
        // Dates and doubles are read straight from the page buffer at the column's value offset
        // and come back as double, not as a date.
        return mdb_get_double(mdb->pg_buf, col->cur_value_start);
    default:
        return QString::fromUtf8(bound.data());
    }
}

bool readTable(MdbHandle *mdb, MdbCatalogEntry *entry, LibmdbTable *out)
{
    const TableDef table(mdb_read_table(entry));
    if (!table || !mdb_read_columns(table.get()))
        return false;
    out->name = QString::fromUtf8(entry->object_name);
    out->definitionPage = quint32(entry->table_pg);
    out->declaredRows = int(table->num_rows);
    const unsigned count = table->num_cols;
    // One buffer per column; mdb_bind_column numbers columns from 1, hence i + 1.
    std::vector<std::vector<char>> bound(count, std::vector<char>(BindSize));
    for (unsigned i = 0; i < count; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
        out->columns.append(QString::fromUtf8(col->name));
        mdb_bind_column(table.get(), int(i + 1), bound[i].data(), nullptr);
    }
    std::vector<MdbField> fields(count);
    mdb_rewind_table(table.get());
    while (mdb_fetch_row(table.get())) {
        // Null and empty text both bind as ""; the row's null mask tells them apart.
        int start = 0;
        size_t size = 0;
        // The fetch has already moved cur_row past this row, so the row is looked up at cur_row -
        // 1 and cracked again to get each field's null flag.
        if (mdb_find_row(mdb, int(table->cur_row) - 1, &start, &size) != 0
            || mdb_crack_row(table.get(), start & 0x1FFF, size, fields.data()) < 0)
            return false;
        QList<QVariant> row;
        for (unsigned i = 0; i < count; ++i)
            row.append(valueOf(mdb, static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i)), fields[i], bound[i]));
        out->rows.append(row);
    }
    return true;
}

} // namespace

// Reads every user table. error must be non-null; on any failure it is set and an empty list is
// returned, even if some tables were already read.
QList<LibmdbTable> readWithLibmdb(const QString &path, QString *error)
{
    const Handle mdb(mdb_open(path.toLocal8Bit().constData(), MDB_NOFLAGS));
    if (!mdb) {
        *error = u"mdb_open failed"_s;
        return {};
    }
    // Set before the catalog and tables are read, so every bound value fits its 4096-byte buffer.
    mdb_set_bind_size(mdb.get(), BindSize);
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE)) {
        *error = u"no catalog"_s;
        return {};
    }
    QList<LibmdbTable> tables;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        // System tables and non-table catalog entries are skipped.
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        LibmdbTable table;
        if (!readTable(mdb.get(), entry, &table)) {
            *error = u"cannot read table %1"_s.arg(QString::fromUtf8(entry->object_name));
            return {};
        }
        tables.append(table);
    }
    return tables;
}
