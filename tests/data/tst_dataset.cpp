// SPDX-License-Identifier: GPL-3.0-or-later
// Datasets over a real Jet 4 fixture: the document join, grouping, orders,
// master/detail following, declared fields, sorting and worker cursors.
#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/DataModule.h"
#include "data/Dataset.h"
#include "data/DataSource.h"
#include "data/DocumentSql.h"
#include "data/UnicodeLike.h"
#include "FixtureDatabase.h"

#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace kelvane;
using testing::document;

namespace {

// Reads the field at each row index, from 0 to recordCount, in the dataset's present order.
// sortKeepsCurrentRecord relies on this leaving the current record and firing no afterScroll.
QStringList column(Dataset &ds, const QString &field)
{
    QStringList out;
    for (int i = 0; i < ds.recordCount(); ++i)
        out << ds.plainStringAt(i, ds.requireField(field));
    return out;
}

} // namespace

// Each slot builds its own fixture database from baseReferentiel with its own document rows. It
// then opens either the whole module or a bare Connection on "Referentiel.mdb".
class TestDataset : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void documentJoinKeepsUnmatchedDocuments();
    void documentListsGroupAndOrder();
    void masterDetailFollowsEveryMove();
    void declaredFields_data();
    void declaredFields();
    void checkedQueryFailsLikeOpening_data();
    void checkedQueryFailsLikeOpening();
    void groupingKeepsFirstOfEqualRows_data();
    void groupingKeepsFirstOfEqualRows();
    void sortKeepsCurrentRecord();
    void workerCursorIsImmutable();
    void afterScrollFiresOnOpenWithRows();
    void unicodeLike_data();
    void unicodeLike();
    void tablesFilledAsStatementsReadThem_data();
    void tablesFilledAsStatementsReadThem();
};

// Document B names a nature and a detailed type that find no lookup row, yet the join must still
// return it. SQuery and the count query SQueryCount must both report two records.
void TestDataset::documentJoinKeepsUnmatchedDocuments()
{
    auto ref = testing::baseReferentiel();
    ref.documents = {
        document(u"A"_s, u"Loi"_s, u"D1"_s),
        document(u"B"_s, u"Orphelin"_s, u"D9"_s, {{u"NatureDoc"_s, u"77"_s}, {u"TypeDoc"_s, u"T9"_s}, {u"LienDoc"_s, {}}}),
    };
    testing::FixtureDatabase db(ref);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    TdmR module;
    module.create();
    Dataset &q = *module.SQuery;
    QCOMPARE(q.recordCount(), 2);
    // A comes first here and takes its lookup texts; B's lookups come back as null, which
    // plainStringAt turns into an empty string.
    QCOMPARE(column(q, u"NatureDoc"_s), QStringList({u"Réglementation"_s, QString()}));
    QCOMPARE(column(q, u"TypeDocDétail"_s), QStringList({u"Textes généraux"_s, QString()}));
    q.last();
    // The value itself is null, not an empty text, while asString of the null LienDoc gives an
    // empty string.
    QVERIFY(q.value(u"NatureDoc"_s).isNull());
    QCOMPARE(q.asString(u"LienDoc"_s), QString());
    QCOMPARE(module.SQueryCount->asString(u"nombreEnr"_s), u"2"_s);

    // The fixed result order puts a missing lookup first.
    q.close();
    // An empty condition list gives every document. The order text is appended after the query, so
    // it replaces the order of the module's own query.
    q.setSql(DocumentSql::resultQuery({}) + DocumentSql::resultOrder());
    q.open();
    QCOMPARE(column(q, u"CodeDoc"_s), QStringList({u"B"_s, u"A"_s}));
}

// Nine documents test which rows the level-one list keeps and in which order. The two "twin" rows
// differ only in a column the list does not project, so one of them is dropped. "sheet" (fiches
// set) and "other" (NiveauDoc2 only) are expected to be left out.
void TestDataset::documentListsGroupAndOrder()
{
    auto ref = testing::baseReferentiel();
    const std::pair<QString, QVariant> level{u"NiveauDoc1"_s, true};
    ref.documents = {
        document(u"late"_s, u"t"_s, u"D1"_s, {level, {u"TrieDoc"_s, 2}, {u"AnnéeEdition"_s, 1990}}),
        document(u"tie1"_s, u"t"_s, u"D1"_s, {level, {u"TrieDoc"_s, 1}, {u"AnnéeEdition"_s, 2001}}),
        document(u"twin"_s, u"t"_s, u"D1"_s, {level, {u"MotCles1"_s, u"a"_s}}),
        document(u"new"_s, u"t"_s, u"D1"_s, {level, {u"AnnéeEdition"_s, 2017}}),
        document(u"twin"_s, u"t"_s, u"D1"_s, {level, {u"MotCles1"_s, u"b"_s}}), // same projected columns
        document(u"tie2"_s, u"t"_s, u"D1"_s, {level, {u"TrieDoc"_s, 1}, {u"AnnéeEdition"_s, 2001}}),
        document(u"nullOrder"_s, u"t"_s, u"D1"_s, {level, {u"TrieDoc"_s, {}}}),
        document(u"sheet"_s, u"t"_s, u"D1"_s, {level, {u"fiches"_s, true}}),
        document(u"other"_s, u"t"_s, u"D1"_s, {{u"NiveauDoc2"_s, true}}),
    };
    testing::FixtureDatabase db(ref);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    TdmR module;
    module.create();
    // Follow the master to the one detailed type used.
    Dataset master(module.ConnexionBD(), u"master"_s);
    master.setSql(u"select * from RTypeDocDétail where codeTypeDocDétail='D1'"_s);
    master.open();
    DataSource source(nullptr, &master);
    Dataset &list = *module.NtprincipNv1;
    list.close();
    // The list is closed before the link is set, so the open that follows already restricts it to
    // the master's current TypeDocDétail.
    list.setMasterLink(&source, u"TypeDocDétail"_s, u"TypeDocDétail"_s);
    list.open();
    // Six of the nine documents survive. tie1 and tie2 share TrieDoc 1 and year 2001 and are
    // expected in that order.
    QCOMPARE(column(list, u"CodeDoc"_s),
             QStringList({u"nullOrder"_s, u"new"_s, u"tie1"_s, u"tie2"_s, u"twin"_s, u"late"_s}));
    // Ftprincipe, opened by create, stands on one record carrying all 66 columns of the document
    // table.
    QCOMPARE(module.Ftprincipe->recordCount(), 1);
    QCOMPARE(module.Ftprincipe->fieldCount(), 66);
}

void TestDataset::masterDetailFollowsEveryMove()
{
    // Two detailed types with the same label in a row: the detail stands
    // again on its first row when the master moves from one to the other.
    auto ref = testing::baseReferentiel();
    // c1 and c2 have different type codes but their labels are both "Calcul", so the master shows
    // two "Calcul" rows in a row and the detail matches both.
    const std::pair<QString, QVariant> level{u"NiveauDoc1"_s, true};
    ref.documents = {
        document(u"c1"_s, u"Calcul 1"_s, u"D2"_s, {level}),
        document(u"c2"_s, u"Calcul 2"_s, u"D4"_s, {level, {u"TrieDoc"_s, 5}}),
        document(u"s1"_s, u"Séisme"_s, u"D3"_s, {level}),
    };
    testing::FixtureDatabase db(ref);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    TdmR module;
    module.create();
    Dataset master(module.ConnexionBD(), u"master"_s);
    master.setSql(u"select * from RTypeDocDétail order by TypeDocDétail"_s);
    DataSource source(nullptr, &master);
    Dataset &detail = *module.NtprincipNv2;
    detail.close();
    // A row selection narrows the detail to level-one documents on top of the master link. Both
    // are set while the detail is closed.
    detail.setRowSelection(DocumentSql::selectionOf(DocumentSql::documentListCondition(u"NiveauDoc1"_s)));
    detail.setMasterLink(&source, u"TypeDocDétail"_s, u"TypeDocDétail"_s);
    detail.open();
    QVERIFY(detail.isEmpty()); // master closed: nothing matches

    master.open(); // Calcul (D2), Calcul (D4), Séismes, Textes généraux
    // The master stands on its first "Calcul" row, and the detail lists both documents whose type
    // carries that label.
    QCOMPARE(column(detail, u"CodeDoc"_s), QStringList({u"c1"_s, u"c2"_s}));
    // Two moves past the second record put the detail at eof.
    detail.next();
    detail.next();
    QVERIFY(detail.eof());
    // The master moves to the second "Calcul" row. The set of matching rows is the same, but the
    // detail must start again at recNo 1, which is 1-based: its first record, c1.
    master.next();
    QVERIFY(!detail.eof());
    QCOMPARE(detail.recNo(), 1);
    QCOMPARE(detail.asString(u"CodeDoc"_s), u"c1"_s);
    // Third master row, Séismes: only s1 matches.
    master.next();
    QCOMPARE(column(detail, u"CodeDoc"_s), QStringList({u"s1"_s}));
    // The fourth row, Textes généraux, has no level-one document in this fixture.
    master.next();
    QVERIFY(detail.isEmpty());

    // A detached data source leaves the detail empty; re-attached, it follows again.
    master.first();
    // Detaching the dataset from the source is enough to empty the detail, with no call on the
    // detail itself.
    source.setDataSet(nullptr);
    QVERIFY(detail.isEmpty());
    // Re-attached while the master stands on its first row, the detail finds c1 and c2 again.
    source.setDataSet(&master);
    QCOMPARE(detail.recordCount(), 2);
}

// Each row opens a query with the grid's declared fields. A non-empty error is a text the
// DatabaseError message must contain.
void TestDataset::declaredFields_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("error"); // empty: opens
    const QString grid = DocumentSql::gridProjection().join(u", "_s);
    QTest::newRow("all fields") << u"SELECT "_s + grid + u" "_s + DocumentSql::documentJoin() << QString();
    // Only CodeDoc is selected, so the first missing declared field the message names is
    // DateVersion.
    QTest::newRow("missing field") << u"SELECT CodeDoc FROM RTableprincip"_s << u"DateVersion"_s;
    // The alias matches the declared DateVersion without regard to letter case, but it carries
    // text. The open must fail on the kind of the field, with a message containing "date".
    QTest::newRow("other kind") << u"SELECT CodeDoc, CodeDoc AS dateversion FROM RTableprincip"_s << u"date"_s;
}

void TestDataset::declaredFields()
{
    QFETCH(QString, sql);
    QFETCH(QString, error);
    auto ref = testing::baseReferentiel();
    // dateversion is stored as ISO text; the declared field turns it into a date-time.
    ref.documents = {document(u"A"_s, u"Loi"_s, u"D1"_s, {{u"dateversion"_s, u"2010-05-01T10:20:30"_s}})};
    testing::FixtureDatabase db(ref);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    Connection connection;
    connection.open(u"Referentiel.mdb"_s);
    Dataset ds(connection, u"SQuery"_s);
    ds.setDeclaredFields(DocumentSql::gridFields());
    ds.setSql(sql);
    if (!error.isEmpty()) {
        try {
            ds.open();
            QFAIL("opened");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.text().contains(error), qPrintable(e.text()));
        }
        return;
    }
    ds.open();
    // The declared list fixes the field count and order and gives each field its declared
    // spelling, whatever case the query used.
    QCOMPARE(ds.fieldCount(), 15);
    QCOMPARE(ds.fieldName(1), u"DateVersion"_s);
    QCOMPARE(ds.fieldName(3), u"Réalisation"_s);
    // The ISO value 2010-05-01T10:20:30 is shown day first, as 01/05/2010 10:20:30.
    QCOMPARE(ds.asString(u"dateversion"_s), u"01/05/2010 10:20:30"_s);
    QCOMPARE(ds.asString(u"INTITULÉDOC"_s), u"Loi"_s); // names compare without letter case
    // Réalisation is left at the fixture's value, which reads as "Faux".
    QCOMPARE(ds.asString(u"Réalisation"_s), u"Faux"_s);
}

// Four cases: an unknown column in the query, an unknown column in the row selection only, an
// unknown table, and a valid level list that must compile.
void TestDataset::checkedQueryFailsLikeOpening_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("error"); // empty: compiles
    QTest::newRow("query") << u"SELECT CodeDoc, Absente FROM RTableprincip"_s << QString() << u"Absente"_s;
    QTest::newRow("row selection") << DocumentSql::documentProjection()
                                   << DocumentSql::selectionOf(DocumentSql::documentListCondition(u"Absente"_s))
                                   << u"Absente"_s;
    QTest::newRow("table") << u"SELECT * FROM RAbsente"_s << QString() << u"RAbsente"_s;
    QTest::newRow("document list") << DocumentSql::documentProjection()
                                   << DocumentSql::selectionOf(DocumentSql::documentListCondition(u"Laboratoire"_s))
                                   << QString();
}

// Two datasets get the same SQL and selection. checkSql on one and open on the other must fail
// with the same text, or both succeed. checkSql must leave its dataset closed.
void TestDataset::checkedQueryFailsLikeOpening()
{
    QFETCH(QString, sql);
    QFETCH(QString, selection);
    QFETCH(QString, error);
    auto ref = testing::baseReferentiel();
    ref.documents = {document(u"A"_s, u"Loi"_s, u"D1"_s)};
    testing::FixtureDatabase db(ref);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    Connection connection;
    connection.open(u"Referentiel.mdb"_s);
    Dataset checked(connection, u"ItprincipLB"_s), opened(connection, u"ItprincipLB"_s);
    for (Dataset *ds : {&checked, &opened}) {
        ds->setSql(sql);
        if (!selection.isEmpty())
            ds->setRowSelection(selection, Dataset::Rows::Grouped);
    }
    QString checkError, openError;
    try {
        checked.checkSql();
    } catch (const DatabaseError &e) {
        checkError = e.text();
    }
    try {
        opened.open();
    } catch (const DatabaseError &e) {
        openError = e.text();
    }
    QCOMPARE(checkError, openError);
    QVERIFY2(error.isEmpty() ? checkError.isEmpty() : checkError.contains(error), qPrintable(checkError));
    QVERIFY(!checked.isOpen()); // nothing ran
}

void TestDataset::groupingKeepsFirstOfEqualRows_data()
{
    // Rows of (text, integer, text); grouped on the columns given, in the
    // order given: the rows kept, by their index.
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<int>>("kept");
    const QString mixed = u"('a', 1, 'x'), ('a', 1, 'x'), ('a', NULL, 'x'), ('a', 1, NULL), ('b', 1, 'x'), "
                          "('a', 2, 'x'), ('a', NULL, 'x'), ('', 1, 'x'), (NULL, 1, 'x')"_s;
    // Rows 0 and 1 are equal, so 1 goes. Rows 2 and 6 have the same NULL, so 6 goes: nulls count
    // as equal to each other. Row 7 ('') and row 8 (NULL) differ, so both stay.
    QTest::newRow("every column") << mixed << QList<int>{0, 1, 2} << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}
                                  << QList<int>{0, 2, 3, 4, 5, 7, 8};
    // Grouping on column 0 alone gives four groups: 'a' from 0, 'b' from 4, '' from 7 and NULL
    // from 8.
    QTest::newRow("first column only") << mixed << QList<int>{0} << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}
                                       << QList<int>{0, 4, 7, 8};
    // On (column 2, column 1), the groups are (x,1) from 0, (x,NULL) from 2, (NULL,1) from 3 and
    // (x,2) from 5. Rows 4, 7 and 8 repeat (x,1).
    QTest::newRow("columns in another order") << mixed << QList<int>{2, 1} << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}
                                              << QList<int>{0, 2, 3, 5};
    // The first row of a group in the list's own order stands for it.
    QTest::newRow("list in another order") << mixed << QList<int>{0, 1, 2} << QList<int>{6, 1, 8, 0, 2, 7}
                                           << QList<int>{6, 1, 8, 7};
    // With three equal rows, the first index of the picked order, 2, is the one kept.
    QTest::newRow("all equal") << u"('z', 5, 'z'), ('z', 5, 'z'), ('z', 5, 'z')"_s << QList<int>{0, 1, 2}
                               << QList<int>{2, 0, 1} << QList<int>{2};
}

void TestDataset::groupingKeepsFirstOfEqualRows()
{
    QFETCH(QString, rows);
    QFETCH(QList<int>, columns);
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, kept);
    testing::FixtureDatabase db(testing::baseReferentiel());
    QVERIFY2(db.ok(), qPrintable(db.error()));
    Connection connection;
    connection.open(u"Referentiel.mdb"_s);
    // The VALUES list runs as a query, and the snapshot's row indices follow the order the rows
    // were written in.
    const std::shared_ptr<const Snapshot> snapshot = connection.run(u"SELECT * FROM (VALUES %1)"_s.arg(rows), {});
    const std::vector<std::uint32_t> picked(order.begin(), order.end());
    const std::vector<int> grouped(columns.begin(), columns.end());
    // distinctRows takes the row indices to walk, in that order, and the column indices to
    // compare. It returns the indices of the rows it keeps.
    const std::vector<std::uint32_t> distinct = snapshot->distinctRows(picked, grouped);
    QCOMPARE(QList<int>(distinct.begin(), distinct.end()), kept);
}

void TestDataset::sortKeepsCurrentRecord()
{
    auto ref = testing::baseReferentiel();
    ref.documents = {
        document(u"1"_s, u"béton"_s, u"D1"_s), document(u"2"_s, u"Acier"_s, u"D1"_s),
        document(u"3"_s, u"Zinc"_s, u"D1"_s), document(u"4"_s, u"Éclairage"_s, u"D1"_s),
        document(u"5"_s, u"acier"_s, u"D1"_s),
    };
    testing::FixtureDatabase db(ref);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    TdmR module;
    module.create();
    Dataset &q = *module.SQuery;
    // setPosition is 0-based: 2 is the third document, Zinc. recNo below is 1-based.
    q.setPosition(2); // Zinc
    QSignalSpy scrolled(&q, &Dataset::afterScroll);
    q.setSort(u"IntituléDoc ASC"_s);
    // Sorting folds case and accents: "Acier" and "acier" sit together and "Éclairage" comes
    // before "Zinc". The two "acier" rows keep their earlier relative order.
    QCOMPARE(column(q, u"IntituléDoc"_s),
             QStringList({u"Acier"_s, u"acier"_s, u"béton"_s, u"Éclairage"_s, u"Zinc"_s}));
    QCOMPARE(q.asString(u"IntituléDoc"_s), u"Zinc"_s);
    // The sort moved Zinc's row but the current record is the same, so no afterScroll is emitted.
    QCOMPARE(scrolled.count(), 0);
    q.setSort(u"IntituléDoc DESC"_s);
    // Sorted descending, Zinc comes first and the current record, still Zinc, is now recNo 1.
    QCOMPARE(q.recNo(), 1);
    QCOMPARE(column(q, u"CodeDoc"_s).first(), u"3"_s);
    q.setSort(u"CodeDoc ASC"_s);
    QCOMPARE(q.sort(), u"CodeDoc ASC"_s);
    // An unknown field in the sort text throws a DatabaseError.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.setSort(u"Nope ASC"_s));
    q.setSort(u"IntituléDoc ASC"_s);
    q.close();
    // Sorting a closed dataset throws a DatabaseError.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.setSort(u"CodeDoc ASC"_s));
    // The next query comes in its own order.
    q.setSql(DocumentSql::resultQuery({}) + DocumentSql::resultOrder());
    q.open();
    // Opening with new SQL clears the earlier sort, so the rows come in the query's order,
    // starting with code 1.
    QCOMPARE(q.sort(), QString());
    QCOMPARE(column(q, u"CodeDoc"_s).first(), u"1"_s);
}

void TestDataset::workerCursorIsImmutable()
{
    auto ref = testing::baseReferentiel();
    ref.documents = {document(u"1"_s, u"b"_s, u"D1"_s), document(u"2"_s, u"a"_s, u"D1"_s)};
    testing::FixtureDatabase db(ref);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    TdmR module;
    module.create();
    // rows() is taken before the sort and the close. The copy must keep its two rows, its field
    // names and its first value "1".
    const DatasetRows rows = module.SQuery->rows();
    module.SQuery->setSort(u"IntituléDoc ASC"_s);
    module.SQuery->close();
    QCOMPARE(rows.rowCount(), 2);
    QCOMPARE(rows.field(0).name, u"CodeDoc"_s);
    QCOMPARE(rows.plainString(0, 0), u"1"_s);
}

void TestDataset::afterScrollFiresOnOpenWithRows()
{
    // Runs twice: with the fixture's fields, and with that list emptied.
    for (bool withFields : {true, false}) {
        auto ref = testing::baseReferentiel();
        if (!withFields)
            ref.fields.clear();
        testing::FixtureDatabase db(ref);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        TdmR module;
        int calls = 0;
        // The callback is installed before create, so every call made during create is counted.
        module.setSelectionChoix([&calls] { ++calls; });
        module.create();
        // create must call the callback once when the fixture has fields, and not at all when the
        // list is empty.
        QCOMPARE(calls, withFields ? 1 : 0);
    }
}

void TestDataset::unicodeLike_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    // Case folding covers accented capitals: É matches é.
    QTest::newRow("accented case") << u"%élevée%"_s << u"RÉSISTANCE ÉLEVÉE"_s << true;
    QTest::newRow("ascii case") << u"%beton%"_s << u"BETON ARME"_s << true;
    // "_" stands for exactly one character, here é.
    QTest::newRow("underscore") << u"%b_ton%"_s << u"béton"_s << true;
    QTest::newRow("percent inside") << u"%a%c%"_s << u"abc"_s << true;
    QTest::newRow("apostrophe") << u"%l'eau%"_s << u"Traitement de L'EAU"_s << true;
    QTest::newRow("no match") << u"%acier%"_s << u"béton"_s << false;
    // The pattern is anchored at the start, so "b%" does not match "ab".
    QTest::newRow("anchored") << u"b%"_s << u"ab"_s << false;
    // Case folding also covers Greek: σ matches Σ.
    QTest::newRow("greek") << u"%σ%"_s << u"ΣΟΦΙΑ"_s << true;
}

void TestDataset::unicodeLike()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    QCOMPARE(likeMatches(pattern, text), matches);
}

void TestDataset::tablesFilledAsStatementsReadThem_data()
{
    // Statements run one after the other on a fresh copy, and the rows each
    // gives ("|" between cells, ";" between rows, "~" for null). The first
    // statement that reads the documents fills only the columns it reads; a
    // later one that reads others must see every value, at the same rowids.
    // A statement prefixed with "direct:" reads the copy through handle().
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QStringList>("rows");

    // The first statement reads only CodeDoc. The second must still see IntituléDoc and MotCles1
    // at the same rowids, with null shown as "~".
    QTest::newRow("one column, then more")
        << QStringList{u"SELECT CodeDoc FROM RTableprincip ORDER BY rowid"_s,
                       u"SELECT rowid, CodeDoc, IntituléDoc, MotCles1 FROM RTableprincip ORDER BY rowid"_s}
        << QStringList{u"A;B;C"_s, u"1|A|Loi|~;2|B|Béton|armé;3|C|Acier|~"_s};
    QTest::newRow("a column tested, then one shown")
        << QStringList{u"SELECT rowid FROM RTableprincip WHERE MotCles1 IS NOT NULL"_s,
                       u"SELECT IntituléDoc FROM RTableprincip WHERE MotCles1 IS NOT NULL"_s,
                       u"SELECT MotCles1 FROM RTableprincip WHERE rowid = 2"_s}
        << QStringList{u"2"_s, u"Béton"_s, u"armé"_s};
    // count(*) and max(rowid) read no column, yet the third statement must still find the title of
    // row 3.
    QTest::newRow("no column, then one")
        << QStringList{u"SELECT count(*) FROM RTableprincip"_s, u"SELECT max(rowid) FROM RTableprincip"_s,
                       u"SELECT IntituléDoc FROM RTableprincip WHERE rowid = 3"_s}
        << QStringList{u"3"_s, u"3"_s, u"Acier"_s};
    QTest::newRow("the columns already filled, twice")
        << QStringList{u"SELECT CodeDoc FROM RTableprincip WHERE CodeDoc > 'A'"_s,
                       u"SELECT count(CodeDoc) FROM RTableprincip"_s}
        << QStringList{u"B;C"_s, u"3"_s};
    // The join reads columns of both tables. A later read of another RNatureDoc column must also
    // see its value.
    QTest::newRow("a join reads columns of both sides")
        << QStringList{u"SELECT RTableprincip.CodeDoc, RNatureDoc.NatureDoc FROM RTableprincip LEFT JOIN RNatureDoc "
                       "ON RNatureDoc.codeNatureDoc = RTableprincip.NatureDoc ORDER BY RTableprincip.rowid"_s,
                       u"SELECT TrieNatureDoc FROM RNatureDoc WHERE codeNatureDoc = '1'"_s}
        << QStringList{u"A|Réglementation;B|Réglementation;C|~"_s, u"1"_s};
    // Read straight through the sqlite handle, bypassing run, every column must already hold its
    // values.
    QTest::newRow("every column once the copy is read directly")
        << QStringList{u"SELECT CodeDoc FROM RTableprincip WHERE rowid = 1"_s,
                       u"direct:SELECT MotCles1, AnnéeEdition FROM RTableprincip WHERE rowid = 2"_s}
        << QStringList{u"A"_s, u"armé|2000"_s};
}

void TestDataset::tablesFilledAsStatementsReadThem()
{
    QFETCH(QStringList, statements);
    QFETCH(QStringList, rows);
    auto ref = testing::baseReferentiel();
    ref.documents = {
        document(u"A"_s, u"Loi"_s, u"D1"_s),
        document(u"B"_s, u"Béton"_s, u"D2"_s, {{u"MotCles1"_s, u"armé"_s}}),
        document(u"C"_s, u"Acier"_s, u"D9"_s),
    };
    testing::FixtureDatabase db(ref);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    TdmR module;
    // Only the connection is opened. The module's datasets are not created, so the statements
    // below do all the reading.
    module.openConnection();
    const Connection &connection = module.ConnexionBD();
    for (qsizetype i = 0; i < statements.size(); ++i) {
        QStringList got;
        if (statements[i].startsWith(u"direct:"_s)) {
            sqlite3_stmt *raw = nullptr;
            // mid(7) drops the seven characters of "direct:".
            const QByteArray sql = statements[i].mid(7).toUtf8();
            QCOMPARE(sqlite3_prepare_v2(connection.handle(), sql.constData(), -1, &raw, nullptr), SQLITE_OK);
            const SqliteStatement statement(raw);
            while (sqlite3_step(raw) == SQLITE_ROW) {
                QStringList cells;
                for (int c = 0; c < sqlite3_column_count(raw); ++c) {
                    // A null cell has no text pointer and is written "~", as in the expected rows.
                    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(raw, c));
                    cells << (text ? QString::fromUtf8(text) : u"~"_s);
                }
                got << cells.join(u'|');
            }
        } else {
            const std::shared_ptr<const Snapshot> result = connection.run(statements[i], {});
            for (int r = 0; r < result->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < result->columnCount(); ++c)
                    cells << (result->isNull(r, c) ? u"~"_s : result->plainString(r, c));
                got << cells.join(u'|');
            }
        }
        QCOMPARE(got.join(u';'), rows[i]);
    }
}

QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
