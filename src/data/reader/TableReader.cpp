// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/reader/TableReader.h"

#include "data/reader/Failure.h"
#include "data/reader/Pager.h"
#include "data/reader/Values.h"

#include <array>
#include <cstring>

namespace kelvane::reader {

namespace {

constexpr unsigned kRowCountOffset = 12;
constexpr unsigned kFirstSlotOffset = 14;
constexpr std::uint16_t kDeletedFlag = 0x8000;  // also marks the far end of an overflow pointer
constexpr std::uint16_t kOverflowFlag = 0x4000; // the row holds a pointer to the real row
constexpr std::uint16_t kOffsetMask = 0x1FFF;
constexpr int kMaxOverflowHops = 8;
constexpr std::uint32_t kMaxMemoBytes = 256u * 1024 * 1024;

ColumnKind kindOf(int type)
{
    switch (type) {
    case MDB_TEXT:
    case MDB_MEMO:
        return ColumnKind::Text;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return ColumnKind::Integer;
    case MDB_BOOL:
        return ColumnKind::Boolean;
    case MDB_DATETIME:
        return ColumnKind::DateTime;
    default:
        return ColumnKind::Other;
    }
}

struct RowBounds {
    std::uint16_t flags = 0;
    int start = 0;
    int size = 0;
};

// Slot `slot` of a data page: rows are stored downward from the page end,
// each ending where the previous slot's row starts.
RowBounds rowBounds(const unsigned char *page, unsigned slot, bool check = true)
{
    const unsigned rows = le16(page + kRowCountOffset);
    if (slot >= rows || kFirstSlotOffset + 2 * rows > kPageSize)
        failDamaged("table des lignes d'une page de données incohérente");
    const std::uint16_t raw = le16(page + kFirstSlotOffset + 2 * slot);
    const int start = raw & kOffsetMask;
    const int end = slot == 0 ? int(kPageSize) : le16(page + kFirstSlotOffset + 2 * (slot - 1)) & kOffsetMask;
    RowBounds bounds;
    bounds.flags = raw & (kDeletedFlag | kOverflowFlag);
    bounds.start = start;
    bounds.size = end - start;
    if (check
        && (start < int(kFirstSlotOffset + 2 * rows) || end > int(kPageSize) || bounds.size <= 0))
        failDamaged("position de ligne hors de sa page");
    return bounds;
}

} // namespace

TableReader::TableReader(MdbHandle *mdb, MdbTableDef *table) : m_mdb(mdb), m_table(table)
{
    for (unsigned i = 0; i < table->num_cols; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
        m_mdbColumns.push_back(col);
        m_columns.push_back({col->name, kindOf(col->col_type)});
    }
    m_fields.resize(table->num_cols);
    m_values.resize(table->num_cols);
}

std::vector<std::uint32_t> TableReader::ownedPages() const
{
    const unsigned char *map = m_table->usage_map;
    const std::size_t size = m_table->map_sz;
    std::vector<std::uint32_t> result;
    auto add = [&](std::uint64_t page) {
        if (page >= pageCount())
            failDamaged("la table « " + std::string(m_table->name) + " » occupe la page "
                        + std::to_string(page) + ", au-delà de la fin du fichier");
        result.push_back(std::uint32_t(page));
    };
    if (!map || size < 1)
        failDamaged("carte des pages de la table « " + std::string(m_table->name) + " » absente");
    if (map[0] == 0) {
        if (size < 5)
            failDamaged("carte des pages de la table « " + std::string(m_table->name) + " » trop courte");
        const std::uint64_t first = le32(map + 1);
        for (std::size_t bit = 0; bit < (size - 5) * 8; ++bit)
            if (map[5 + bit / 8] & (1u << (bit % 8)))
                add(first + bit);
    } else if (map[0] == 1) {
        constexpr std::size_t bitsPerMapPage = (kPageSize - 4) * 8;
        std::array<unsigned char, kPageSize> mapPage{};
        for (std::size_t index = 0; index < (size - 1) / 4; ++index) {
            const std::uint32_t mapPageNumber = le32(map + 1 + 4 * index);
            if (mapPageNumber == 0)
                continue;
            readPage(mapPageNumber, mapPage.data());
            for (std::size_t bit = 0; bit < bitsPerMapPage; ++bit)
                if (mapPage[4 + bit / 8] & (1u << (bit % 8)))
                    add(std::uint64_t(index) * bitsPerMapPage + bit);
        }
    } else {
        failDamaged("carte des pages de la table « " + std::string(m_table->name) + " » de type inconnu");
    }
    return result;
}

std::uint64_t TableReader::readRows(const std::function<void(const std::vector<Value> &)> &sink)
{
    std::uint64_t count = 0;
    for (const std::uint32_t page : ownedPages()) {
        mdb_read_pg(m_mdb, page);
        // The map may name pages that are no longer this table's: libmdb skips them too.
        if (m_mdb->pg_buf[0] != 0x01 || le32(m_mdb->pg_buf + 4) != m_table->entry->table_pg)
            continue;
        const unsigned rows = le16(m_mdb->pg_buf + kRowCountOffset);
        for (unsigned slot = 0; slot < rows; ++slot) {
            mdb_read_pg(m_mdb, page); // a followed overflow pointer loaded another page
            if (rowBounds(m_mdb->pg_buf, slot, false).flags & kDeletedFlag)
                continue;
            readSlot(page, slot, sink);
            ++count;
        }
    }
    return count;
}

void TableReader::readSlot(std::uint32_t page, unsigned slot,
                           const std::function<void(const std::vector<Value> &)> &sink)
{
    RowBounds bounds = rowBounds(m_mdb->pg_buf, slot);
    for (int hop = 0; bounds.flags & kOverflowFlag; ++hop) {
        if (hop == kMaxOverflowHops || bounds.size < 4)
            failDamaged("chaîne de lignes déplacées incohérente");
        const std::uint32_t pointer = le32(m_mdb->pg_buf + bounds.start);
        page = pointer >> 8;
        slot = pointer & 0xFF;
        mdb_read_pg(m_mdb, page);
        if (m_mdb->pg_buf[0] != 0x01 || le32(m_mdb->pg_buf + 4) != m_table->entry->table_pg)
            failDamaged("ligne déplacée vers une page qui n'est pas à la table");
        bounds = rowBounds(m_mdb->pg_buf, slot);
    }
    decodeRow(bounds.start, bounds.size);
    sink(m_values);
}

void TableReader::decodeRow(int start, int size)
{
    const int rowColumns = mdb_crack_row(m_table, start, std::size_t(size), m_fields.data());
    if (rowColumns < 0)
        failDamaged("ligne illisible dans la table « " + std::string(m_table->name) + " »");
    const unsigned char *page = m_mdb->pg_buf;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const MdbField &field = m_fields[i];
        const MdbColumn *col = m_mdbColumns[std::size_t(field.colnum)];
        Value &value = m_values[i];
        value.type = Value::Type::Null;
        // Columns added after the row was written are not in its null mask.
        const bool present = col->col_num < rowColumns && !field.is_null;
        if (col->col_type == MDB_BOOL) {
            value.type = Value::Type::Integer;
            value.integer = present ? 1 : 0;
            continue;
        }
        if (!present || m_columns[i].kind == ColumnKind::Other)
            continue;
        if (field.siz < 0 || field.start < start || field.start + field.siz > start + size)
            failDamaged("valeur hors de sa ligne dans la table « " + std::string(m_table->name) + " »");
        const unsigned char *data = page + field.start;
        const auto need = [&](int bytes) {
            if (field.siz < bytes)
                failDamaged("valeur tronquée dans la table « " + std::string(m_table->name) + " »");
        };
        switch (col->col_type) {
        case MDB_BYTE:
            need(1);
            value.type = Value::Type::Integer;
            value.integer = data[0];
            break;
        case MDB_INT:
            need(2);
            value.type = Value::Type::Integer;
            value.integer = std::int16_t(le16(data));
            break;
        case MDB_LONGINT:
            need(4);
            value.type = Value::Type::Integer;
            value.integer = std::int32_t(le32(data));
            break;
        case MDB_DATETIME: {
            need(8);
            double days = 0;
            std::memcpy(&days, data, 8); // little-endian IEEE double, as on x86
            if (auto text = jetDateTime(days)) {
                value.type = Value::Type::Text;
                value.text = std::move(*text);
            }
            break;
        }
        case MDB_TEXT:
            value.type = Value::Type::Text;
            value.text.clear();
            appendJetText(data, std::size_t(field.siz), value.text);
            break;
        case MDB_MEMO:
            readMemo(data, std::size_t(field.siz), m_scratch);
            value.type = Value::Type::Text;
            value.text.clear();
            appendJetText(reinterpret_cast<const unsigned char *>(m_scratch.data()), m_scratch.size(), value.text);
            break;
        default:
            break;
        }
    }
}

// A memo field: 4-byte length with flags, 4-byte page/row pointer, 4 unused
// bytes, then (inline memo) the text itself. Otherwise the text is in
// long-value rows of other pages: one row, or a chain whose rows start with
// the pointer to the next one.
void TableReader::readMemo(const unsigned char *field, std::size_t size, std::string &bytes)
{
    bytes.clear();
    if (size < 12)
        failDamaged("mémo tronqué dans la table « " + std::string(m_table->name) + " »");
    const std::uint32_t header = le32(field);
    const std::uint32_t length = header & 0x3FFFFFFF;
    if (header & 0x80000000) {
        bytes.assign(reinterpret_cast<const char *>(field) + 12, size - 12);
        return;
    }
    if (length > kMaxMemoBytes)
        failDamaged("mémo de taille impossible");
    std::uint32_t pointer = le32(field + 4);
    std::array<unsigned char, kPageSize> lval{};
    const bool singleRow = header & 0x40000000;
    for (std::uint32_t hops = 0; bytes.size() < length; ++hops) {
        if (pointer == 0 || hops > pageCount())
            failDamaged("mémo incomplet dans la table « " + std::string(m_table->name) + " »");
        readPage(pointer >> 8, lval.data());
        if (lval[0] != 0x01)
            failDamaged("mémo rangé hors d'une page de données");
        const RowBounds row = rowBounds(lval.data(), pointer & 0xFF);
        const unsigned char *data = lval.data() + row.start;
        std::size_t chunk = std::size_t(row.size);
        if (!singleRow) {
            if (chunk < 4)
                failDamaged("mémo incomplet dans la table « " + std::string(m_table->name) + " »");
            pointer = le32(data);
            data += 4;
            chunk -= 4;
        } else {
            pointer = 0;
        }
        bytes.append(reinterpret_cast<const char *>(data), std::min<std::size_t>(chunk, length - bytes.size()));
    }
}

} // namespace kelvane::reader
