// SPDX-License-Identifier: GPL-3.0-or-later
// The tables' rows as columns, as the reader sends them: a stream with any
// size, count or offset out of place refused whole, never read past its
// end; and the copy's empty tables filled from them, cell for cell, each
// when a statement first reads it, and only when the copy matches them; or
// read in place through a virtual table, with the same rows as filled.
#include "data/DatabaseError.h"
#include "data/MdbImport.h"
#include "data/TableColumns.h"
#include "data/TableFill.h"
#include "FixtureDatabase.h"

#include <QTest>

#include <cstring>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// Builds a reference of 70 documents whose cells vary by index so that every kind of value turns
// up. i % 9 == 0 leaves the title Null, i % 5 == 0 the year, and i % 3 == 0 the date. Even i sets
// the flag, and i % 7 == 0 gives an empty link. So i = 0 has all of these at once, and i = 1 has
// none of them. The type code cycles D1 to D4.
fixtures::Referentiel reference()
{
    fixtures::Referentiel ref = testing::baseReferentiel();
    for (int i = 0; i < 70; ++i) {
        ref.documents << testing::document(
            u"C%1"_s.arg(i), i % 9 ? u"Document é %1"_s.arg(i) : QString(), u"D%1"_s.arg(i % 4 + 1),
            {{u"AnnéeEdition"_s, i % 5 ? QVariant(1990 + i) : QVariant()},
             {u"dateversion"_s, i % 3 ? QVariant(u"2001-02-03"_s) : QVariant()},
             {u"ConceptionEtudes"_s, i % 2 == 0},
             {u"LienDoc"_s, i % 7 ? QVariant(u"d%1.pdf"_s.arg(i)) : QVariant(u""_s)}});
    }
    return ref;
}

// The stream in memory aligned as the program holds it.
struct Aligned {
    // Rounds the size up to whole 64-bit words so that the copy starts on an 8-byte boundary. For
    // example, 13 bytes take 2 words, and the view still covers only the 13 bytes, with the 3
    // bytes after them zero.
    explicit Aligned(QByteArrayView bytes) : words((std::size_t(bytes.size()) + 7) / 8)
    {
        // An empty stream gets no words at all, so nothing is copied and the view is empty.
        if (!bytes.isEmpty())
            std::memcpy(words.data(), bytes.data(), std::size_t(bytes.size()));
        // The view points into words, so it is only valid while this object's words buffer lives.
        view = QByteArrayView(reinterpret_cast<const char *>(words.data()), bytes.size());
    }
    std::vector<std::uint64_t> words;
    QByteArrayView view;
};

// Names compare as the engine compares them: ASCII letters without regard to
// case, any other character exactly.
QString asciiUpper(QString name)
{
    // Only code points below 0x80 change. So "RTypeDocDétail" becomes "RTYPEDOCDéTAIL", and the
    // check near the end of filledCopyHoldsTheSameCells relies on that.
    for (QChar &c : name) {
        if (c.unicode() < 0x80)
            c = c.toUpper();
    }
    return name;
}

// Reads one cell of the copy. Row is 0-based and rowid is 1-based, so row 0 is rowid 1. It gives a
// null QVariant when there is no such row or the cell is Null, a qint64 for integers, and the
// cell's UTF-8 text as a QByteArray for anything else. These are the same shapes the other
// overload gives, so the two compare directly.
QVariant cell(sqlite3 *db, const QString &table, const QString &column, int row)
{
    sqlite3_stmt *raw = nullptr;
    const QByteArray sql = u"SELECT \"%1\" FROM \"%2\" WHERE rowid = %3"_s.arg(column, table).arg(row + 1).toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &raw, nullptr);
    const SqliteStatement statement(raw);
    if (sqlite3_step(raw) != SQLITE_ROW || sqlite3_column_type(raw, 0) == SQLITE_NULL)
        return {};
    if (sqlite3_column_type(raw, 0) == SQLITE_INTEGER)
        return sqlite3_column_int64(raw, 0);
    return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(raw, 0)), sqlite3_column_bytes(raw, 0));
}

// Gives a column's cell in the same shapes as the SQL overload. A yes/no value becomes a qint64,
// so it equals the integer the filled copy returns. Dates are compared as their text. A column of
// kind Other yields null.
QVariant cell(const TableColumns::Column &column, int row)
{
    if (column.isNull(row))
        return {};
    switch (column.kind) {
    case TableColumns::Kind::Integer: return qint64(column.integer(row));
    case TableColumns::Kind::Boolean: return qint64(column.boolean(row));
    case TableColumns::Kind::Text:
    case TableColumns::Kind::DateTime: return column.textAt(row).toByteArray();
    case TableColumns::Kind::Other: break;
    }
    return {};
}

// The five tables the stream carries, spelled as the copy names them; an imported copy leaves them
// empty until they are filled.
const QStringList Tables = {u"RNatureDoc"_s, u"RTypeDoc"_s, u"RTypeDocDétail"_s, u"RNomChamps"_s, u"RTableprincip"_s};

// Returns -1 when the count cannot be prepared or stepped, for example when the table is missing,
// so a missing table is never mistaken for an empty one. The name is put inside double quotes, so
// passing main"."X produces "main"."X" and reaches the main schema's table.
qint64 rowsIn(sqlite3 *db, const QString &table)
{
    sqlite3_stmt *raw = nullptr;
    sqlite3_prepare_v2(db, u"SELECT count(*) FROM \"%1\""_s.arg(table).toUtf8().constData(), -1, &raw, nullptr);
    const SqliteStatement statement(raw);
    return sqlite3_step(raw) == SQLITE_ROW ? sqlite3_column_int64(raw, 0) : -1;
}

// Every row of a statement, each cell as its storage class and value.
QStringList rowsOf(sqlite3_stmt *statement)
{
    // Each cell is written as its storage class, a colon and its text, and the cells of a row are
    // joined by '|'. For example, integer 5 then text 'a' gives "1:5|3:a", and a Null cell gives
    // "5:". The integer 5 and the text '5' therefore differ.
    QStringList rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList cells;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const QByteArray text(reinterpret_cast<const char *>(sqlite3_column_text(statement, c)),
                                  sqlite3_column_bytes(statement, c));
            cells << QString::number(sqlite3_column_type(statement, c)) + u':' + QString::fromUtf8(text);
        }
        rows << cells.join(u'|');
    }
    return rows;
}

// An imported copy with its columns, the lookup of natures indexed as the
// connection indexes it.
struct Copy {
    // The imported copy must be declared before stream, since stream's initializer reads the
    // imported columns. The fill check runs only when the stream parses.
    Copy() : imported(importJet4File(u"Referentiel.mdb"_s)), stream(imported.columns->bytes())
    {
        columns = TableColumns::parse(stream.view);
        if (columns)
            fill = TableFill::check(imported.db.get(), *columns);
        // The index is created after the check, so the check sees the copy as imported. This index
        // is what later makes the in-place join copy RNatureDoc into main.
        sqlite3_exec(db(), "CREATE INDEX i ON RNatureDoc (codeNatureDoc)", nullptr, nullptr, nullptr);
    }
    sqlite3 *db() const { return imported.db.get(); }
    ImportResult imported;
    Aligned stream;
    std::optional<TableColumns> columns;
    std::optional<TableFill> fill;
};

} // namespace

class TestTableColumns : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void filledCopyHoldsTheSameCells();
    void tablesFilledWhenFirstRead_data();
    void tablesFilledWhenFirstRead();
    void copyThatDoesNotMatchRefused_data();
    void copyThatDoesNotMatchRefused();
    void readInPlaceGivesTheFilledRows_data();
    void readInPlaceGivesTheFilledRows();
    void everyCutRefused();
    void malformed_data();
    void malformed();

private:
    // Created first in initTestCase, before any import of Referentiel.mdb.
    std::unique_ptr<testing::FixtureDatabase> m_db;
    // Only its stream bytes are read, by everyCutRefused and malformed, which copy them before
    // changing anything.
    ImportResult m_imported;
};

void TestTableColumns::initTestCase()
{
    m_db = std::make_unique<testing::FixtureDatabase>(reference());
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_imported = importJet4File(u"Referentiel.mdb"_s);
    QVERIFY2(m_imported.ok(), qPrintable(m_imported.error));
}

void TestTableColumns::filledCopyHoldsTheSameCells()
{
    // Each test imports its own copy, because filling changes the copy's tables.
    const ImportResult imported = importJet4File(u"Referentiel.mdb"_s);
    QVERIFY2(imported.ok(), qPrintable(imported.error));
    // Before filling, every listed table must exist and be empty; rowsIn would give -1 for a
    // missing table.
    for (const QString &name : Tables)
        QCOMPARE(rowsIn(imported.db.get(), name), 0);
    fillTables(imported);

    // Null and empty texts, yes/no values, numbers and dates each keep
    // their cell and their row (rowid) in the file's order.
    const Aligned stream(imported.columns->bytes());
    const std::optional<TableColumns> columns = TableColumns::parse(stream.view);
    QVERIFY(columns);
    int cells = 0;
    for (const QString &name : Tables) {
        // Tables are looked up by their ASCII-uppercased name.
        const TableColumns::Table *table = columns->table(asciiUpper(name));
        QVERIFY2(table, qPrintable(name));
        QCOMPARE(rowsIn(imported.db.get(), name), table->rowCount);
        for (const TableColumns::Column &column : table->columns) {
            // The column lookup must return this very column, not an equal one.
            QCOMPARE(table->column(asciiUpper(QString::fromUtf8(column.name))), &column);
            // Cells are counted so that the check further down can prove a broad comparison took
            // place.
            for (int row = 0; row < table->rowCount; ++row, ++cells)
                QCOMPARE(cell(column, row), cell(imported.db.get(), name, QString::fromUtf8(column.name), row));
        }
    }
    // With only 70 document rows, more than 6300 cells means the comparison covered many columns
    // across the tables.
    QVERIFY(cells > 70 * 90);
    QVERIFY(!columns->table(u"Absente"_s));
    QVERIFY(!columns->table(u"RTYPEDOCDÉTAIL"_s)); // É is not é
}

void TestTableColumns::tablesFilledWhenFirstRead_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("filled");
    QTest::newRow("no column read") << u"SELECT count(*) FROM RTableprincip"_s << QStringList{u"RTableprincip"_s};
    QTest::newRow("join") << u"SELECT d.CodeDoc, t.TypeDoc FROM RTableprincip d JOIN RTypeDoc t "
                             "ON t.codeTypeDoc = d.TypeDoc"_s
                          << QStringList{u"RTypeDoc"_s, u"RTableprincip"_s};
    QTest::newRow("subquery, name in another case") << u"SELECT 1 WHERE EXISTS (SELECT 1 FROM rnaturedoc)"_s
                                                    << QStringList{u"RNatureDoc"_s};
    QTest::newRow("definition only") << u"SELECT name FROM pragma_table_info('RTableprincip')"_s << QStringList{};
}

void TestTableColumns::tablesFilledWhenFirstRead()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, filled);
    const ImportResult imported = importJet4File(u"Referentiel.mdb"_s);
    QVERIFY2(imported.ok(), qPrintable(imported.error));
    sqlite3 *db = imported.db.get();
    const Aligned stream(imported.columns->bytes());
    const std::optional<TableColumns> columns = TableColumns::parse(stream.view);
    QVERIFY(columns);
    std::optional<TableFill> fill = TableFill::check(db, *columns);
    QVERIFY(fill);

    // Compiled only: nothing is filled.
    TableFill::compile(db, sql.toUtf8());
    for (const QString &table : Tables)
        QCOMPARE(rowsIn(db, table), 0);

    // Preparing through the fill fills exactly the tables the statement reads, before any step.
    const SqliteStatement statement = fill->prepare(db, sql.toUtf8());
    QVERIFY(statement);
    for (const QString &table : Tables) {
        const int rows = columns->table(table)->rowCount;
        QVERIFY(rows > 0);
        QCOMPARE(rowsIn(db, table), filled.contains(table) ? rows : 0);
    }
    // The statement must step to a row on the freshly filled tables.
    QCOMPARE(sqlite3_step(statement.get()), SQLITE_ROW);
    // A table is filled once, however often it is read.
    fill->prepare(db, sql.toUtf8());
    fill->fillAll(db);
    QVERIFY(fill->isFilled());
    for (const QString &table : Tables)
        QCOMPARE(rowsIn(db, table), columns->table(table)->rowCount);

    // A statement the engine refuses says why.
    try {
        // The engine's refusal reaches the caller as a DatabaseError whose text names the unknown
        // column.
        fill->prepare(db, "SELECT NoSuchColumn FROM RTableprincip");
        QFAIL("a statement naming no column was prepared");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.text().contains(u"NoSuchColumn"_s), qPrintable(error.text()));
    }
}

void TestTableColumns::copyThatDoesNotMatchRefused_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("accepted");
    // An empty change runs no SQL, so the unchanged copy must be accepted.
    QTest::newRow("unchanged") << QString() << true;
    QTest::newRow("a table with a row") << u"INSERT INTO RNatureDoc (codeNatureDoc) VALUES ('x')"_s << false;
    QTest::newRow("a table the columns lack") << u"CREATE TABLE Extra (a TEXT)"_s << false;
    QTest::newRow("a table the copy lacks") << u"DROP TABLE RNomChamps"_s << false;
    QTest::newRow("a column renamed") << u"ALTER TABLE RTypeDoc RENAME COLUMN TypeDoc TO Autre"_s << false;
    QTest::newRow("a column more") << u"ALTER TABLE RTypeDoc ADD COLUMN Autre TEXT"_s << false;
    // "retype" is not SQL; the test replaces it with a drop and a re-create of RNatureDoc.
    QTest::newRow("a column of another kind") << u"retype"_s << false;
}

void TestTableColumns::copyThatDoesNotMatchRefused()
{
    QFETCH(QString, change);
    QFETCH(bool, accepted);
    const ImportResult imported = importJet4File(u"Referentiel.mdb"_s);
    QVERIFY2(imported.ok(), qPrintable(imported.error));
    if (change == u"retype") {
        // The same table with its first text column declared a number.
        const QString create = cell(imported.db.get(), u"sqlite_schema"_s, u"sql"_s, 0).toString();
        QVERIFY2(create.contains(u" TEXT"_s), qPrintable(create));
        change = u"DROP TABLE RNatureDoc; "_s + QString(create).replace(create.indexOf(u" TEXT"_s), 5, u" INTEGER"_s);
    }
    // The change itself must succeed, so any refusal comes from the check.
    QCOMPARE(sqlite3_exec(imported.db.get(), change.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    const Aligned stream(imported.columns->bytes());
    const std::optional<TableColumns> columns = TableColumns::parse(stream.view);
    QVERIFY(columns);
    // Only the unchanged copy yields a fill; each other change must make check return nothing.
    QCOMPARE(TableFill::check(imported.db.get(), *columns).has_value(), accepted);
}

void TestTableColumns::readInPlaceGivesTheFilledRows_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("every cell, file order") << u"SELECT rowid, * FROM RTableprincip"_s;
    QTest::newRow("storage classes") << u"SELECT typeof(dateversion), typeof(AnnéeEdition), typeof(ConceptionEtudes), "
                                        "typeof(LienDoc), typeof(IntituléDoc) FROM RTableprincip ORDER BY rowid"_s;
    QTest::newRow("number column against a text") << u"SELECT CodeDoc FROM RTableprincip WHERE AnnéeEdition >= '2030'"_s;
    QTest::newRow("flag and empty text")
        << u"SELECT rowid FROM RTableprincip WHERE ConceptionEtudes = true AND LienDoc = ''"_s;
    QTest::newRow("folded LIKE") << u"SELECT rowid FROM RTableprincip WHERE IntituléDoc LIKE '%é 1%'"_s;
    QTest::newRow("joined lookups, other order")
        << u"SELECT RTableprincip.CodeDoc, RNatureDoc.NatureDoc, RTypeDoc.TypeDoc FROM RTableprincip "
           "LEFT JOIN RNatureDoc ON RNatureDoc.codeNatureDoc = RTableprincip.NatureDoc "
           "LEFT JOIN RTypeDoc ON RTypeDoc.codeTypeDoc = RTableprincip.TypeDoc "
           "ORDER BY RNatureDoc.TrieNatureDoc, RTableprincip.AnnéeEdition DESC, RTableprincip.rowid"_s;
    QTest::newRow("lookup first, grouped")
        << u"SELECT RTypeDoc.codeTypeDoc, count(*) FROM RTypeDoc INNER JOIN RTableprincip "
           "ON RTypeDoc.codeTypeDoc = RTableprincip.TypeDoc GROUP BY RTypeDoc.codeTypeDoc"_s;
    QTest::newRow("rowid backwards") << u"SELECT rowid, CodeDoc FROM RTableprincip ORDER BY rowid DESC"_s;
    QTest::newRow("count") << u"SELECT count(*), count(IntituléDoc), max(rowid) FROM RTableprincip"_s;
    QTest::newRow("a row by rowid") << u"SELECT CodeDoc FROM RTableprincip WHERE rowid = 7"_s;
}

void TestTableColumns::readInPlaceGivesTheFilledRows()
{
    QFETCH(QString, sql);
    // Two separate copies of the same file: one filled into its tables, one read in place.
    Copy filled, inPlace;
    QVERIFY(filled.fill && inPlace.fill);
    filled.fill->fillAll(filled.db());
    inPlace.fill->readInPlace(inPlace.db());

    const SqliteStatement expected = filled.fill->prepare(filled.db(), sql.toUtf8());
    const SqliteStatement actual = inPlace.fill->prepare(inPlace.db(), sql.toUtf8());
    QVERIFY(expected && actual);
    const QStringList rows = rowsOf(expected.get());
    QVERIFY(!rows.isEmpty());
    // Both copies must give the same rows, in the same order, with the same storage classes.
    QCOMPARE(rowsOf(actual.get()), rows);

    // Nothing of the documents was copied; the indexed lookup was filled
    // when the join read it, so that the join searches it by its index.
    QCOMPARE(rowsIn(inPlace.db(), u"main\".\"RTableprincip"_s), 0);
    QCOMPARE(rowsIn(inPlace.db(), u"RTableprincip"_s), inPlace.columns->table(u"RTableprincip"_s)->rowCount);
    // Only RNatureDoc carries an index, so it alone is copied into main, and only when the
    // statement reads it.
    const bool readsNatures = sql.contains(u"RNatureDoc"_s);
    QCOMPARE(rowsIn(inPlace.db(), u"main\".\"RNatureDoc"_s),
             readsNatures ? inPlace.columns->table(u"RNatureDoc"_s)->rowCount : 0);
}

void TestTableColumns::everyCutRefused()
{
    // Cut anywhere (on 8 bytes, as the blocks lie), a stream is refused.
    const QByteArray bytes = m_imported.columns->bytes().toByteArray();
    // Sizes 0, 8, 16 and so on up to, but not including, the full size. Each prefix is copied into
    // aligned memory, so its refusal comes from the cut and not from alignment.
    for (qsizetype size = 0; size < bytes.size(); size += 8) {
        const Aligned cut(QByteArrayView(bytes).first(size));
        QVERIFY2(!TableColumns::parse(cut.view), qPrintable(QString::number(size)));
    }
    // Not on 8 bytes in memory: refused rather than read unaligned.
    QByteArray shifted = '\0' + bytes;
    QVERIFY(!TableColumns::parse(QByteArrayView(shifted).sliced(1)));
}

void TestTableColumns::malformed_data()
{
    // Places in the first table (RNatureDoc: three columns, text first).
    QTest::addColumn<int>("at");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<int>("bytes");
    // Each row gives a byte offset into the stream, the value to write there, and how many of the
    // value's bytes to write.
    QTest::newRow("magic") << 0 << quint64('X') << 1;
    QTest::newRow("more tables than there are") << 8 << quint64(99) << 4;
    QTest::newRow("nonzero reserved word") << 12 << quint64(1) << 4;
    QTest::newRow("rows beyond any int") << 16 << (quint64(1) << 40) << 8;
    QTest::newRow("one row more") << 16 << quint64(3) << 8;
    QTest::newRow("no columns") << 24 << quint64(0) << 4;
    QTest::newRow("columns beyond the stream") << 24 << quint64(0xFFFFFFF) << 4;
    QTest::newRow("name beyond the stream") << 28 << quint64(0xFFFFFFFF) << 4;
}

void TestTableColumns::malformed()
{
    QFETCH(int, at);
    QFETCH(quint64, value);
    QFETCH(int, bytes);
    QByteArray stream = m_imported.columns->bytes().toByteArray();
    // The unchanged stream must parse first, so the refusal below comes only from the bytes
    // written.
    QVERIFY(TableColumns::parse(Aligned(stream).view));
    // Copies the first `bytes` bytes of value's in-memory form over the stream at `at`.
    std::memcpy(stream.data() + at, &value, std::size_t(bytes));
    QVERIFY(!TableColumns::parse(Aligned(stream).view));
}

QTEST_GUILESS_MAIN(TestTableColumns)
#include "tst_tablecolumns.moc"
