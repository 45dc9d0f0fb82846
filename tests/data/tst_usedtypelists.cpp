// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogues' type and detailed-type lists, read from the lookup tables
// and what the documents use, against the join over every document that
// they replace: same columns, rows and order on generated references full
// of ties, duplicate rows, Null and unused codes and shared labels.
#include "data/Connection.h"
#include "data/DocumentSql.h"
#include "data/UsedTypeLists.h"
#include "FixtureDatabase.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// The ten flag columns; every list form is built and compared once for each of them.
const QStringList Flags = {u"ExigencesHabitabilité"_s, u"ConceptionEtudes"_s, u"Réalisation"_s, u"Livraison"_s,
                           u"NiveauDoc1"_s, u"NiveauDoc2"_s, u"NiveauDoc3"_s, u"NiveauDoc4"_s,
                           u"NiveauDoca"_s, u"NiveauDocx"_s};

// One catalogue's list as the join wrote it, and the same list's pieces.
struct ListForm {
    // Picks the detailed-type lookup and its link column instead of the type lookup.
    bool detailed;
    // The three fragments are spliced into the SQL as written, so their spelling, qualification
    // and letter case reach the engine unchanged.
    QString columns;
    QString groupBy;
    QString orderBy;

    // With flag Livraison and the type lookup this gives: SELECT columns FROM RTypeDoc INNER JOIN
    // RTableprincip ON the code WHERE (((RTableprincip.Livraison)=true)) GROUP BY groupBy order by
    // TrieTypeDoc. The inner join keeps only types used by a flagged document.
    QString joinSql(const QString &flag) const
    {
        const QString from = detailed ? u" FROM RTypeDocDétail INNER JOIN RTableprincip ON "
                                        "RTypeDocDétail.codeTypeDocDétail = RTableprincip.TypeDocDétail "_s
                                      : u" FROM RTypeDoc INNER JOIN RTableprincip ON "
                                        "RTypeDoc.codeTypeDoc = RTableprincip.TypeDoc "_s;
        return u"SELECT "_s + columns + from + u"WHERE (((RTableprincip."_s + flag + u")=true)) GROUP BY "_s + groupBy
            + u" order by "_s + orderBy + u" "_s;
    }
};

const QList<ListForm> &listForms()
{
    // The catalogues write the same list with differing qualification, letter case (LienTypeDoc
    // against lienTypeDoc) and a leading space in the detailed grouping, so UsedTypeLists must
    // take each spelling.
    static const QList<ListForm> forms = {
        // phase catalogue
        {false, u"RTypeDoc.codeTypeDoc, RTypeDoc.TypeDoc, RTypeDoc.LienNatureDoc, TrieTypeDoc"_s,
         u"RTypeDoc.codeTypeDoc, RTypeDoc.TypeDoc, RTypeDoc.LienNatureDoc, TrieTypeDoc"_s, u"TrieTypeDoc"_s},
        {true,
         u"RTypeDocDétail.codeTypeDocDétail, RTypeDocDétail.TypeDocDétail, RTypeDocDétail.lienTypeDoc, "
         "TrieTypeDocDétail"_s,
         u" RTypeDocDétail.codeTypeDocDétail, RTypeDocDétail.TypeDocDétail, RTypeDocDétail.lienTypeDoc, "
         "TrieTypeDocDétail"_s,
         u"TrieTypeDocDétail"_s},
        // level catalogue
        {false, u"RTypeDoc.codeTypeDoc, RTypeDoc.TypeDoc, RTypeDoc.LienNatureDoc, RTypeDoc.TrieTypeDoc"_s,
         u"RTypeDoc.codeTypeDoc, RTypeDoc.TypeDoc, RTypeDoc.LienNatureDoc, TrieTypeDoc"_s, u"TrieTypeDoc"_s},
        {true,
         u"RTypeDocDétail.codeTypeDocDétail, RTypeDocDétail.TypeDocDétail, RTypeDocDétail.LienTypeDoc, "
         "RTypeDocDétail.TrieTypeDocDétail"_s,
         u" RTypeDocDétail.codeTypeDocDétail, RTypeDocDétail.TypeDocDétail, RTypeDocDétail.lienTypeDoc, "
         "TrieTypeDocDétail"_s,
         u"TrieTypeDocDétail"_s},
    };
    return forms;
}

// Few distinct values, so that codes repeat, labels are shared and sort
// keys tie. Codes differ only by letter case or sort apart only as UTF-8
// does (a character beyond U+FFFF against one just below it).
const QVariantList TypeCodes = {u"T1"_s, u"T2"_s, u"t1"_s, u"T3"_s, u"É4"_s, u"\U0001D538"_s, u"\uFF21"_s,
                                u""_s, QVariant()};
const QVariantList DetailCodes = {u"D1"_s, u"D2"_s, u"d1"_s, u"D3"_s, u"Dé"_s, u"\U0001D539"_s, u"\uFF22"_s,
                                  u""_s, QVariant()};
const QVariantList Labels = {u"Lois"_s, u"Calcul"_s, u"calcul"_s, u"Séismes"_s, u""_s, QVariant()};
// Integer orders with a tie (2 and 2), a negative, zero and Null.
const QVariantList TypeOrders = {1, 2, 2, 10, -3, 0, QVariant()};
// Detailed orders are texts, so "10" sorts before "2" and "9", and "e" against "é" sorts by bytes.
const QVariantList DetailOrders = {u"1"_s, u"10"_s, u"2"_s, u"9"_s, u"é"_s, u"e"_s, u""_s, QVariant()};

// Picks each value with equal chance.
QVariant pick(QRandomGenerator &random, const QVariantList &values)
{
    return values.at(random.bounded(int(values.size())));
}

fixtures::Referentiel generated(quint32 seed)
{
    // The same seed always gives the same reference, so a failing seed can be rerun as it is.
    QRandomGenerator random(seed);
    fixtures::Referentiel ref = testing::baseReferentiel();
    ref.types.clear();
    ref.details.clear();
    for (int i = 0; i < 14; ++i) {
        // Now and then a row repeats an earlier one exactly.
        if (i > 0 && random.bounded(5) == 0) {
            ref.types << ref.types.at(random.bounded(int(ref.types.size())));
            continue;
        }
        ref.types << QVariantMap{{u"codeTypeDoc"_s, pick(random, TypeCodes)},
                                 {u"TypeDoc"_s, pick(random, Labels)},
                                 {u"LienNatureDoc"_s, random.bounded(4) ? u"1"_s : QVariant()},
                                 {u"TrieTypeDoc"_s, pick(random, TypeOrders)}};
    }
    for (int i = 0; i < 18; ++i) {
        if (i > 0 && random.bounded(5) == 0) {
            ref.details << ref.details.at(random.bounded(int(ref.details.size())));
            continue;
        }
        ref.details << QVariantMap{{u"codeTypeDocDétail"_s, pick(random, DetailCodes)},
                                   {u"TypeDocDétail"_s, pick(random, Labels)},
                                   {u"LienTypeDoc"_s, pick(random, TypeCodes)},
                                   {u"TrieTypeDocDétail"_s, pick(random, DetailOrders)}};
    }
    // Documents also name codes no lookup row has, and leave flags unset.
    const QVariantList documentTypes = TypeCodes + QVariantList{u"TX"_s};
    const QVariantList documentDetails = DetailCodes + QVariantList{u"DX"_s};
    for (int i = 0; i < 40; ++i) {
        QVariantMap row = testing::document(u"C%1"_s.arg(i), u"Document %1"_s.arg(i), QString());
        row.insert(u"TypeDoc"_s, pick(random, documentTypes));
        row.insert(u"TypeDocDétail"_s, pick(random, documentDetails));
        // fiches is set on about one document in six.
        row.insert(u"fiches"_s, random.bounded(6) == 0);
        for (const QString &flag : Flags)
            row.insert(flag, random.bounded(3) == 0);
        ref.documents << row;
    }
    return ref;
}

} // namespace

class TestUsedTypeLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameRowsAndOrderAsTheJoin_data();
    void sameRowsAndOrderAsTheJoin();
};

void TestUsedTypeLists::sameRowsAndOrderAsTheJoin_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<RowsSource>("source");
    // Each of the 12 seeds runs once per source, giving 24 data rows.
    for (quint32 seed = 1; seed <= 12; ++seed) {
        QTest::addRow("seed %u, columns", seed) << seed << RowsSource::Columns;
        QTest::addRow("seed %u, query", seed) << seed << RowsSource::Query;
    }
}

void TestUsedTypeLists::sameRowsAndOrderAsTheJoin()
{
    QFETCH(quint32, seed);
    QFETCH(RowsSource, source);
    testing::FixtureDatabase db(generated(seed));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    Connection connection;
    connection.open(u"Referentiel.mdb"_s);
    // One UsedTypeLists serves every form and flag for this connection.
    const UsedTypeLists used(connection, Flags, source);

    int rows = 0, ties = 0;
    for (const ListForm &form : listForms()) {
        for (const QString &flag : Flags) {
            const QString sql = form.joinSql(flag);
            // The expected rows come from running the join itself on the same connection.
            const auto expected = connection.run(sql, {});
            const auto actual = form.detailed ? used.detailedTypes(flag, form.columns, form.groupBy, form.orderBy)
                                              : used.types(flag, form.columns, form.groupBy, form.orderBy);
            QCOMPARE(actual->columnCount(), expected->columnCount());
            for (int c = 0; c < expected->columnCount(); ++c) {
                QCOMPARE(actual->columnName(c), expected->columnName(c));
                // Both the kind and the name of each column must match.
                QCOMPARE(actual->kind(c), expected->kind(c));
            }
            QCOMPARE(actual->rowCount(), expected->rowCount());
            for (int r = 0; r < expected->rowCount(); ++r) {
                for (int c = 0; c < expected->columnCount(); ++c) {
                    // Both whether a cell is Null and its value must match, cell for cell.
                    QVERIFY2(actual->isNull(r, c) == expected->isNull(r, c)
                                 && actual->value(r, c) == expected->value(r, c),
                             qPrintable(u"%1, row %2, column %3"_s.arg(sql).arg(r).arg(c)));
                }
                // Column 3 is the sort key in every form, so equal neighbours are where row order
                // depends on more than the key.
                if (r > 0 && expected->value(r, 3) == expected->value(r - 1, 3))
                    ++ties;
            }
            rows += expected->rowCount();
        }
    }
    // The comparison means something only where lists have rows that tie.
    QVERIFY(rows > 0);
    // A seed whose lists never tie fails, since it would leave the order untested.
    QVERIFY(ties > 0);

    // The data module's own lists, grouped without an order: the groups in
    // the order of their key.
    const QString types = DocumentSql::typeListColumns(), details = DocumentSql::detailedTypeListColumns();
    for (const QString &flag : Flags) {
        for (const bool detailed : {false, true}) {
            const QString sql = detailed ? DocumentSql::detailedTypeList(flag) : DocumentSql::typeList(flag);
            const auto expected = connection.run(sql, {});
            // Only names, counts and values are compared here, not kinds.
            const auto actual = detailed ? used.detailedTypes(flag, details, details, details)
                                         : used.types(flag, types, types, types);
            QCOMPARE(actual->columnCount(), expected->columnCount());
            QCOMPARE(actual->rowCount(), expected->rowCount());
            for (int c = 0; c < expected->columnCount(); ++c) {
                QCOMPARE(actual->columnName(c), expected->columnName(c));
                for (int r = 0; r < expected->rowCount(); ++r)
                    QVERIFY2(actual->value(r, c) == expected->value(r, c), qPrintable(sql));
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestUsedTypeLists)
#include "tst_usedtypelists.moc"
