// SPDX-License-Identifier: GPL-3.0-or-later
#include "Jet4Writer.h"

#include "Jet4DataPage.h"
#include "Jet4Header.h"
#include "Jet4PageFile.h"
#include "Jet4RowEncoder.h"
#include "Jet4TableLayout.h"
#include "Jet4UsageMap.h"

#include <QSet>

#include <limits>

using namespace Qt::StringLiterals;

namespace jet4 {
namespace {
using namespace detail;

constexpr qsizetype MaxNameLength = 64;
constexpr qsizetype MaxColumns = 255;
constexpr std::uint32_t GlobalMapPage = 1;
constexpr std::uint32_t CatalogPage = 2; // where readers look for MSysObjects

// Catalog ids and flags as Access uses them: user tables hang under the
// "Tables" container, the database properties object under "Databases".
constexpr qint32 RootId = 0x0F000000;
constexpr qint32 TablesId = 0x0F000001;
constexpr qint32 DatabasesId = 0x0F000002;
constexpr qint32 DatabaseObjectId = 0x10000000;
constexpr qint32 SystemFlags = std::numeric_limits<qint32>::min(); // 0x80000000
constexpr int TypeTable = 1;
constexpr int TypeDatabase = 2;
constexpr int TypeContainer = 3;

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

std::uint8_t codeOf(ColumnType type)
{
    switch (type) {
    case ColumnType::Long: return CodeLong;
    case ColumnType::Boolean: return CodeBoolean;
    case ColumnType::DateTime: return CodeDateTime;
    case ColumnType::Double: return CodeDouble;
    case ColumnType::Currency: return CodeMoney;
    case ColumnType::Text: break;
    }
    return CodeText;
}

QString nameProblem(const QString &name, QSet<QString> &seen)
{
    if (name.isEmpty())
        return u"empty name"_s;
    if (name.size() > MaxNameLength)
        return u"name %1 is longer than %2 characters"_s.arg(name).arg(MaxNameLength);
    // Readers look names up without regard to case.
    const QString key = name.toCaseFolded();
    if (seen.contains(key))
        return u"name %1 is used twice"_s.arg(name);
    seen.insert(key);
    return {};
}

QString schemaProblem(const QList<Table> &tables)
{
    QSet<QString> tableNames{u"msysobjects"_s};
    for (const Table &t : tables) {
        if (QString p = nameProblem(t.name, tableNames); !p.isEmpty())
            return u"table: "_s + p;
        if (t.columns.isEmpty() || t.columns.size() > MaxColumns)
            return u"table %1: %2 columns (1 to %3 allowed)"_s.arg(t.name).arg(t.columns.size()).arg(MaxColumns);
        QSet<QString> columnNames;
        for (const Column &c : t.columns) {
            if (QString p = nameProblem(c.name, columnNames); !p.isEmpty())
                return u"table %1, column: "_s.arg(t.name) + p;
            if (c.type == ColumnType::Text && (c.maxLength < 1 || c.maxLength > 255))
                return u"table %1, column %2: text length %3 (1 to 255 allowed)"_s.arg(t.name, c.name).arg(c.maxLength);
        }
    }
    return {};
}

TableLayout userLayout(const Table &table)
{
    std::vector<ColumnSpec> specs;
    specs.reserve(std::size_t(table.columns.size()));
    for (const Column &c : table.columns)
        specs.push_back({c.name, codeOf(c.type), c.type == ColumnType::Text ? c.maxLength : 0});
    return layoutTable(table.name, specs, false);
}

TableLayout catalogLayout()
{
    return layoutTable(u"MSysObjects"_s,
                       {{u"Id"_s, CodeLong, 0},
                        {u"ParentId"_s, CodeLong, 0},
                        {u"Name"_s, CodeText, 128},
                        {u"Type"_s, CodeInteger, 0},
                        {u"Flags"_s, CodeLong, 0},
                        {u"LvProp"_s, CodeOle, 0}},
                       true);
}

Row catalogRow(qint32 id, qint32 parent, const QString &name, int type, qint32 flags)
{
    return {id, parent, name, type, flags, QVariant()};
}

class DatabaseWriter
{
public:
    explicit DatabaseWriter(PageFile &file) : m_file(file) {}

    // Writes the rows on data pages, then the usage maps and the definition
    // into the pages reserved for it.
    bool writeTable(const TableLayout &layout, const QList<Row> &rows,
                    const std::vector<std::uint32_t> &defPages, QString *error)
    {
        const std::uint32_t mapPage = m_file.reserve();
        DataPage page(defPages.front());
        RowEncoder encoder(layout);
        std::vector<std::uint32_t> dataPages;
        QString problem;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (!encoder.encode(rows.at(i), &problem))
                return fail(error, u"table %1, row %2: %3"_s.arg(layout.name).arg(i + 1).arg(problem));
            const Bytes &row = encoder.bytes();
            if (row.size() > DataPage::MaxRowSize)
                return fail(error, u"table %1, row %2: %3 bytes do not fit in a page"_s.arg(layout.name).arg(i + 1).arg(row.size()));
            if (!page.fits(row.size())) {
                dataPages.push_back(m_file.append(page.finish()));
                page.clear();
            }
            page.add(row.data(), row.size());
        }
        if (page.rowCount() > 0)
            dataPages.push_back(m_file.append(page.finish()));

        UsageMap owned;
        if (!ownedPagesMap(dataPages, m_file.pageCount(), &owned))
            return fail(error, u"table %1: the file is too large"_s.arg(layout.name));
        for (const Page &p : owned.mapPages)
            m_file.append(p);
        DataPage maps;
        maps.add(owned.row.data(), owned.row.size());
        const Bytes freeSpace = inlineMap(0, 0, 0);
        maps.add(freeSpace.data(), freeSpace.size());
        m_file.put(mapPage, maps.finish());

        const TableDefFields fields{std::uint32_t(rows.size()), pageRow(mapPage, 0), pageRow(mapPage, 1)};
        const std::vector<Page> defs = tableDefPages(layout, fields, defPages);
        for (std::size_t i = 0; i < defs.size(); ++i)
            m_file.put(defPages[i], defs[i]);
        return true;
    }

    std::vector<std::uint32_t> reserveDefinition(const TableLayout &layout)
    {
        const auto count = std::uint32_t(tableDefPageCount(layout));
        const std::uint32_t first = m_file.reserve(count);
        std::vector<std::uint32_t> pages(count);
        for (std::uint32_t i = 0; i < count; ++i)
            pages[i] = first + i;
        return pages;
    }

    // Page 1: the database's free-page map (pages past the end are free).
    void writeGlobalMap()
    {
        DataPage page(GlobalMapPage);
        const Bytes freePages = inlineMap(0, m_file.pageCount(), std::numeric_limits<std::uint32_t>::max());
        page.add(freePages.data(), freePages.size());
        const Bytes empty = inlineMap(0, 0, 0);
        page.add(empty.data(), empty.size());
        m_file.put(GlobalMapPage, page.finish());
    }

private:
    PageFile &m_file;
};

} // namespace

bool writeDatabase(const QString &path, const QList<Table> &tables, QString *error)
{
    if (const QString problem = schemaProblem(tables); !problem.isEmpty())
        return fail(error, problem);

    PageFile file(path);
    if (!file.open(error))
        return false;
    file.append(headerPage());
    file.reserve(); // page 1, the global usage map
    file.reserve(); // page 2, the catalog's definition
    DatabaseWriter writer(file);

    QList<Row> catalog{
        catalogRow(TablesId, RootId, u"Tables"_s, TypeContainer, SystemFlags),
        catalogRow(DatabasesId, RootId, u"Databases"_s, TypeContainer, SystemFlags),
        catalogRow(DatabaseObjectId, DatabasesId, u"MSysDb"_s, TypeDatabase, SystemFlags),
        catalogRow(qint32(CatalogPage), TablesId, u"MSysObjects"_s, TypeTable, SystemFlags),
    };
    for (const Table &table : tables) {
        const TableLayout layout = userLayout(table);
        const std::vector<std::uint32_t> defPages = writer.reserveDefinition(layout);
        if (!writer.writeTable(layout, table.rows, defPages, error))
            return false;
        catalog.append(catalogRow(qint32(defPages.front()), TablesId, table.name, TypeTable, 0));
    }
    const TableLayout catalogDef = catalogLayout();
    Q_ASSERT(tableDefPageCount(catalogDef) == 1);
    if (!writer.writeTable(catalogDef, catalog, {CatalogPage}, error))
        return false;
    writer.writeGlobalMap();
    return file.commit(error);
}

} // namespace jet4
