// SPDX-License-Identifier: GPL-3.0-or-later
// The library's files read back as hostile: snapshots, the document memory
// and the saved searches round trip, survive a restart, and anything
// damaged or foreign is set aside with a notice instead of being trusted.
#include "library/ChangeHistory.h"
#include "library/DocumentMemory.h"
#include "library/LibraryPaths.h"
#include "library/SavedSearches.h"
#include "library/SnapshotFormat.h"
#include "library/StoredFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kelvane;
using namespace kelvane::library;

namespace {

// Fields go in the order code, ref, title, year, version, link, pdf; ref, title and link come from
// the code, so doc("B") is {"B", "Réf B", "Titre B", "2000", "", "B", ""} and only year, version
// and pdf vary between cases.
DocumentState doc(const QString &code, const QString &year = u"2000"_s, const QString &version = {},
                  const QString &pdf = {})
{
    return {code, u"Réf "_s + code, u"Titre "_s + code, year, version, code, pdf};
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Creates the parent folders first, since a reference's store folder may not exist yet; the
    // file is truncated so no earlier bytes remain.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Names in the folder that start with prefix and carry the damaged suffix.
QStringList setAsideFiles(const QString &folder, const QString &prefix)
{
    // Set-aside copies are named after the file plus ".endommagé-" and a suffix; counting them
    // shows a damaged file was set aside exactly once.
    return QDir(folder).entryList({prefix + u".endommagé-*"_s}, QDir::Files);
}

QString changeLine(const DocumentChange &change)
{
    // One change as "code:label", e.g. "B:révisé", so a list of changes compares as plain text.
    return change.document.code + u':' + changeLabel(change.kind);
}

QStringList lines(const DocumentChanges &changes)
{
    QStringList out;
    for (const DocumentChange &change : changes)
        out << changeLine(change);
    return out;
}

} // namespace

// Cases for the snapshots, the change history, the document memory, the saved searches and the
// stored-file reader, each from an empty data folder.
class TestLibraryStores : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();

    void snapshotRoundTrip();
    void snapshotRefused_data();
    void snapshotRefused();
    void comparison_data();
    void comparison();
    void summary();

    void openingsOfAReference();
    void damagedSnapshotSetAside();

    void memoryAcrossRestart();
    void memoryKeepsFiftyRecent();
    void damagedMemory_data();
    void damagedMemory();

    void savedSearchesRoundTrip();
    void savedSearchesRefusals();
    void damagedSearches_data();
    void damagedSearches();

    void storeUnderUserData();
    void oversizedFileRefusedUnread();

private:
    // Held by pointer so init() can replace it with a new empty folder before each case; the
    // previous one goes away with it.
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestLibraryStores::init()
{
    // Every case starts with a user who has no files yet.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    // referenceStore resolves under this variable (see storeUnderUserData), so each case starts
    // from its own empty folder.
    qputenv("XDG_DATA_HOME", m_home->path().toUtf8());
}

void TestLibraryStores::snapshotRoundTrip()
{
    // Every character that the format escapes, and text beyond Latin-1.
    const DocumentStates documents = {
        {u"A1"_s, u"NF\tP 18"_s, u"Béton\narmé \\ œuvre\r"_s, u"1999"_s, u"2001-02-03T00:00:00"_s, u"a1"_s, u"ff"_s},
        {u"B2"_s, {}, {}, {}, {}, {}, {}},
        doc(u"C3"_s),
    };
    // B2 with every field empty and C3 from doc() round trip too; an empty list encodes and
    // decodes back to an empty list.
    DocumentStates back;
    QString error;
    QVERIFY2(decodeSnapshot(encodeSnapshot(documents), &back, &error), qPrintable(error));
    QCOMPARE(back, documents);
    QVERIFY(decodeSnapshot(encodeSnapshot({}), &back, &error));
    QVERIFY(back.isEmpty());
}

void TestLibraryStores::snapshotRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Two documents give the header "KELVANE-DOCUMENTS 1 2": a name, the format version 1 and the
    // count of lines that follow; the rows below alter that count or the lines.
    const QByteArray good = encodeSnapshot({doc(u"A"_s), doc(u"B"_s)});
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("foreign header") << QByteArray("KELVANE-DOCUMENTS 2 0\n");
    QTest::newRow("json") << QByteArray("{\"documents\": []}\n");
    QTest::newRow("count not a number") << QByteArray("KELVANE-DOCUMENTS 1 x\n");
    QTest::newRow("count negative") << QByteArray("KELVANE-DOCUMENTS 1 -1\n");
    // A count beyond what a 32-bit int holds.
    QTest::newRow("count huge") << QByteArray("KELVANE-DOCUMENTS 1 99999999999\n");
    QTest::newRow("fewer than told") << QByteArray(good).replace("1 2\n", "1 3\n");
    QTest::newRow("more than told") << QByteArray(good).replace("1 2\n", "1 1\n");
    QTest::newRow("cut last line") << good.left(good.size() - 1);
    // A line carries seven tab-separated fields: six or eight are refused.
    QTest::newRow("field missing") << QByteArray("KELVANE-DOCUMENTS 1 1\nA\tb\tc\td\te\tf\n");
    QTest::newRow("field too many") << QByteArray("KELVANE-DOCUMENTS 1 1\nA\tb\tc\td\te\tf\tg\th\n");
    // A backslash must start a known escape: \x is unknown, and a backslash at the line's end has
    // nothing to escape.
    QTest::newRow("bad escape") << QByteArray("KELVANE-DOCUMENTS 1 1\nA\\x\tb\tc\td\te\tf\tg\n");
    QTest::newRow("escape at end") << QByteArray("KELVANE-DOCUMENTS 1 1\nA\tb\tc\td\te\tf\tg\\\n");
    // 0xFF never appears in valid UTF-8.
    QTest::newRow("invalid UTF-8") << QByteArray("KELVANE-DOCUMENTS 1 1\nA\xff\tb\tc\td\te\tf\tg\n");
}

void TestLibraryStores::snapshotRefused()
{
    QFETCH(QByteArray, bytes);
    // Starts with a stale entry, so the test sees that a refused decode leaves the output empty
    // and gives an error text.
    DocumentStates back{doc(u"stale"_s)};
    QString error;
    QVERIFY(!decodeSnapshot(bytes, &back, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(back.isEmpty());
}

void TestLibraryStores::comparison_data()
{
    QTest::addColumn<DocumentStates>("before");
    QTest::addColumn<DocumentStates>("after");
    QTest::addColumn<QStringList>("changes");

    // C has PDF p1 so that PDF changes can be told apart; rows are matched by code, so the order
    // of rows and the title do not count.
    const DocumentStates base = {doc(u"A"_s), doc(u"B"_s), doc(u"C"_s, u"2000"_s, {}, u"p1"_s)};
    QTest::newRow("same") << base << base << QStringList{};
    QTest::newRow("added, in the new order")
        << base << (DocumentStates{doc(u"N"_s)} + base) << QStringList{u"N:nouveau"_s};
    QTest::newRow("withdrawn") << base << DocumentStates{base[0], base[2]} << QStringList{u"B:retiré"_s};
    QTest::newRow("edition year") << base << DocumentStates{base[0], doc(u"B"_s, u"2010"_s), base[2]}
                                  << QStringList{u"B:révisé"_s};
    QTest::newRow("version date") << base
                                  << DocumentStates{base[0], doc(u"B"_s, u"2000"_s, u"2020-01-01T00:00:00"_s), base[2]}
                                  << QStringList{u"B:révisé"_s};
    QTest::newRow("new PDF") << base << DocumentStates{base[0], base[1], doc(u"C"_s, u"2000"_s, {}, u"p2"_s)}
                             << QStringList{u"C:nouveau PDF"_s};
    QTest::newRow("PDF appears") << base << DocumentStates{base[0], doc(u"B"_s, u"2000"_s, {}, u"p"_s), base[2]}
                                 << QStringList{u"B:nouveau PDF"_s};
    QTest::newRow("revised wins over new PDF")
        << base << DocumentStates{base[0], base[1], doc(u"C"_s, u"2001"_s, {}, u"p2"_s)} << QStringList{u"C:révisé"_s};
    DocumentState retitled = base[1];
    retitled.title = u"Autre titre"_s;
    retitled.ref = u"Autre réf"_s;
    QTest::newRow("title alone is no change") << base << DocumentStates{base[0], retitled, base[2]} << QStringList{};
    QTest::newRow("moved rows are no change") << base << DocumentStates{base[2], base[0], base[1]} << QStringList{};
    // Listed in the new list's order, then the withdrawn ones: N, B, C from the new list, A last;
    // C's PDF going from p1 to none also counts as a new PDF.
    QTest::newRow("all at once") << base
                                 << DocumentStates{doc(u"N"_s), doc(u"B"_s, u"2011"_s), doc(u"C"_s, u"2000"_s, {}, {})}
                                 << QStringList{u"N:nouveau"_s, u"B:révisé"_s, u"C:nouveau PDF"_s, u"A:retiré"_s};
    QTest::newRow("first opening: all new")
        << DocumentStates{} << base << QStringList{u"A:nouveau"_s, u"B:nouveau"_s, u"C:nouveau"_s};
    QTest::newRow("repeated code counted once")
        << DocumentStates{doc(u"A"_s), doc(u"A"_s, u"1990"_s)} << DocumentStates{} << QStringList{u"A:retiré"_s};
}

void TestLibraryStores::comparison()
{
    QFETCH(DocumentStates, before);
    QFETCH(DocumentStates, after);
    QFETCH(QStringList, changes);
    // Compared as lines so a failure prints readable codes and labels in order.
    QCOMPARE(lines(compareSnapshots(before, after)), changes);
}

void TestLibraryStores::summary()
{
    // The four counts are new, withdrawn, revised and new PDF: a count of 1 takes the singular,
    // zero counts are left out, and all zero gives an empty text.
    QCOMPARE(changeSummary({12, 3, 5, 0}), u"12 nouveaux, 3 retirés, 5 révisés"_s);
    QCOMPARE(changeSummary({1, 0, 1, 2}), u"1 nouveau, 1 révisé, 2 nouveaux PDF"_s);
    QCOMPARE(changeSummary({}), QString());
}

void TestLibraryStores::openingsOfAReference()
{
    // Only the path is used to pick the store; the test never creates /srv/ref.
    const QString store = referenceStore(u"/srv/ref"_s);
    const DocumentStates v1 = {doc(u"A"_s), doc(u"B"_s)};
    const DocumentStates v2 = {doc(u"A"_s, u"2005"_s), doc(u"C"_s)};

    // With no earlier record nothing is listed as new: the first opening only records.
    ChangeReport first = recordOpening(store, v1);
    QVERIFY(first.firstOpening);
    QVERIFY(first.changes.isEmpty());
    QVERIFY(first.notices.isEmpty());

    // Unchanged: nothing to tell, nothing moves.
    ChangeReport again = recordOpening(store, v1);
    QVERIFY(!again.firstOpening && !again.fresh);
    QVERIFY(again.changes.isEmpty());

    ChangeReport changed = recordOpening(store, v2);
    // fresh marks the first opening of a new version; changes follow the new list's order with the
    // withdrawn B last.
    QVERIFY(changed.fresh);
    const QStringList expected{u"A:révisé"_s, u"C:nouveau"_s, u"B:retiré"_s};
    QCOMPARE(lines(changed.changes), expected);

    // Opened again on the same version: the same list, no longer fresh.
    ChangeReport shownAgain = recordOpening(store, v2);
    QVERIFY(!shownAgain.fresh);
    QCOMPARE(lines(shownAgain.changes), expected);

    // A third version compares with the second, not the first.
    ChangeReport third = recordOpening(store, {doc(u"A"_s, u"2005"_s)});
    QCOMPARE(lines(third.changes), QStringList{u"C:retiré"_s});
}

void TestLibraryStores::damagedSnapshotSetAside()
{
    const QString store = referenceStore(u"/srv/ref"_s);
    // A header announcing five documents followed by a cut line.
    writeFile(currentSnapshotPath(store), "KELVANE-DOCUMENTS 1 5\ncut");
    const ChangeReport report = recordOpening(store, {doc(u"A"_s)});
    // Counted as a first opening: nothing from a damaged file is trusted.
    QVERIFY(report.firstOpening);
    // One notice, and the damaged file kept aside under a new name instead of being read.
    QCOMPARE(report.notices.size(), 1);
    QVERIFY2(report.notices[0].contains(u"endommagé"_s), qPrintable(report.notices[0]));
    QCOMPARE(setAsideFiles(store, u"documents.current"_s).size(), 1);
    // The new record is whole and read back.
    QVERIFY(recordOpening(store, {doc(u"A"_s)}).notices.isEmpty());

    // A damaged previous record: the changes cannot be told, the rest goes on.
    writeFile(previousSnapshotPath(store), "garbage");
    // A valid current record with a damaged previous one: not a first opening, no changes, one
    // notice, and the previous file set aside.
    const ChangeReport unchanged = recordOpening(store, {doc(u"A"_s)});
    QVERIFY(!unchanged.firstOpening);
    QVERIFY(unchanged.changes.isEmpty());
    QCOMPARE(unchanged.notices.size(), 1);
    QCOMPARE(setAsideFiles(store, u"documents.previous"_s).size(), 1);
}

void TestLibraryStores::memoryAcrossRestart()
{
    const QString store = referenceStore(u"/srv/ref"_s);
    // A fixed UTC time to the second, so after the restart the entry can be compared field for
    // field, date included.
    const QDateTime when = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    {
        DocumentMemory memory(store);
        memory.load();
        memory.noteOpened({u"A"_s, u"NF A"_s, u"Titre A"_s, when});
        memory.noteOpened({u"B"_s, u"NF B"_s, u"Titre B"_s, when});
        memory.noteOpened({u"A"_s, u"NF A"_s, u"Titre A"_s, when}); // back to the top, once
        // addFavourite returns whether the code was added: true the first time, false for a code
        // already a favourite.
        QVERIFY(memory.addFavourite({u"B"_s, u"NF B"_s, u"Titre B"_s, when}));
        QVERIFY(!memory.addFavourite({u"B"_s, u"NF B"_s, u"Titre B"_s, when}));
        QVERIFY(memory.addFavourite({u"C"_s, u"NF C"_s, u"Titre « C »"_s, when}));
        memory.removeFavourite(u"B"_s);
        QVERIFY(memory.takeNotices().isEmpty());
    }
    DocumentMemory restarted(store);
    restarted.load();
    QVERIFY(restarted.takeNotices().isEmpty());
    // A, reopened last, is first and counted once; removing B from the favourites leaves it in the
    // recent list.
    QCOMPARE(restarted.recent().size(), 2);
    QCOMPARE(restarted.recent()[0], (RememberedDocument{u"A"_s, u"NF A"_s, u"Titre A"_s, when}));
    QCOMPARE(restarted.recent()[1].code, u"B"_s);
    QCOMPARE(restarted.favourites().size(), 1);
    QCOMPARE(restarted.favourites()[0].title, u"Titre « C »"_s);
    QVERIFY(restarted.isFavourite(u"C"_s));
    QVERIFY(!restarted.isFavourite(u"B"_s));

    // Another reference folder has a memory of its own.
    DocumentMemory other(referenceStore(u"/srv/autre"_s));
    other.load();
    QVERIFY(other.recent().isEmpty());
}

void TestLibraryStores::memoryKeepsFiftyRecent()
{
    const QString store = referenceStore(u"/srv/ref"_s);
    DocumentMemory memory(store);
    // No load() before noting: the restarted memory below still finds what these notes wrote.
    for (int n = 0; n < 60; ++n)
        memory.noteOpened({QString::number(n), {}, {}, QDateTime::currentDateTimeUtc()});
    DocumentMemory restarted(store);
    restarted.load();
    // Sixty codes 0 to 59, newest first: the fifty kept run from 59 down to 10, and codes 0 to 9
    // are dropped.
    QCOMPARE(restarted.recent().size(), DocumentMemory::kMaxRecent);
    QCOMPARE(restarted.recent().first().code, u"59"_s);
    QCOMPARE(restarted.recent().last().code, u"10"_s);
}

void TestLibraryStores::damagedMemory_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The length is given so the bytes keep their leading NUL, where the char-pointer constructor
    // would stop.
    QTest::newRow("not JSON") << QByteArray("\x00\x01garbage", 9);
    QTest::newRow("cut JSON") << QByteArray(R"({"format": "kelvane-mes-documents", "version": 1, "réc)");
    QTest::newRow("foreign format") << QByteArray(R"({"format": "autre", "version": 1, "récents": [], "favoris": []})");
    QTest::newRow("newer version") << QByteArray(
        R"({"format": "kelvane-mes-documents", "version": 2, "récents": [], "favoris": []})");
    QTest::newRow("entry without code") << QByteArray(
        R"({"format": "kelvane-mes-documents", "version": 1, "récents": [{"Réfdoc": "", "IntituléDoc": "", "date": ""}], "favoris": []})");
    QTest::newRow("list not a list") << QByteArray(
        R"({"format": "kelvane-mes-documents", "version": 1, "récents": {}, "favoris": []})");
    // Fifty-one well-formed entries, more than the memory keeps; the test expects the whole file
    // refused.
    QByteArray many = R"({"format": "kelvane-mes-documents", "version": 1, "favoris": [], "récents": [)";
    for (int n = 0; n < 51; ++n)
        many += QByteArray(n ? "," : "") + R"({"CodeDoc": "x", "Réfdoc": "", "IntituléDoc": "", "date": ""})";
    QTest::newRow("more than fifty recent") << many + "]}";
}

void TestLibraryStores::damagedMemory()
{
    QFETCH(QByteArray, bytes);
    const QString store = referenceStore(u"/srv/ref"_s);
    DocumentMemory memory(store);
    writeFile(memory.path(), bytes);
    memory.load();
    QVERIFY(memory.recent().isEmpty());
    QVERIFY(memory.favourites().isEmpty());
    const QStringList notices = memory.takeNotices();
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices[0].contains(u"mes-documents.json"_s) && notices[0].contains(u"mis de côté"_s),
             qPrintable(notices[0]));
    // The damaged file is moved, not copied: its path is free and its bytes are kept unchanged
    // beside it.
    QVERIFY(!QFile::exists(memory.path()));
    const QStringList aside = setAsideFiles(store, u"mes-documents.json"_s);
    QCOMPARE(aside.size(), 1);
    // Kept as it was, for whoever wants to look at it.
    QFile kept(store + u'/' + aside[0]);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), bytes);
    // The program goes on: the list works and is written afresh.
    memory.noteOpened({u"A"_s, {}, {}, QDateTime::currentDateTimeUtc()});
    DocumentMemory restarted(store);
    restarted.load();
    QCOMPARE(restarted.recent().size(), 1);
}

void TestLibraryStores::savedSearchesRoundTrip()
{
    // Each criterion's first three fields are the link, the field and the condition; the first has
    // no link, and the second's condition holds a tab to round trip.
    const QList<search::Criterion> criteria
        = {{{}, u"Livraison"_s, u"Vrai"_s, u"bit"_s}, {u"ET"_s, u"IntituléDoc"_s, u"béton\tarmé"_s, u"txt"_s}};
    {
        SavedSearches searches;
        searches.load();
        // An empty text means success; any other text is the message for the user. The name is
        // trimmed and its inner spaces collapsed, as the names read back show.
        QCOMPARE(searches.save(u"  Livraisons   béton "_s, criteria), QString());
        QCOMPARE(searches.save(u"Autre"_s, {criteria[0]}), QString());
        QCOMPARE(searches.rename(u"Autre"_s, u"Deuxième"_s), QString());
        QCOMPARE(searches.save(u"À supprimer"_s, {criteria[0]}), QString());
        QCOMPARE(searches.remove(u"À supprimer"_s), QString());
    }
    // Saved searches live in one file under the library root, not in a reference's store.
    QVERIFY(QFile::exists(libraryRoot() + u"/recherches.json"_s));
    SavedSearches restarted;
    restarted.load();
    QVERIFY(restarted.takeNotices().isEmpty());
    // The renamed search keeps its place and the removed one is gone.
    QCOMPARE(restarted.names(), (QStringList{u"Livraisons béton"_s, u"Deuxième"_s}));
    const std::optional<SavedSearch> found = restarted.find(u"Livraisons béton"_s);
    QVERIFY(found);
    QCOMPARE(found->criteria.size(), 2);
    QCOMPARE(found->criteria[1].link, u"ET"_s);
    QCOMPARE(found->criteria[1].field, u"IntituléDoc"_s);
    QCOMPARE(found->criteria[1].condition, u"béton\tarmé"_s);
    // Saving under a name in use replaces that search.
    QCOMPARE(restarted.save(u"Deuxième"_s, criteria), QString());
    QCOMPARE(restarted.find(u"Deuxième"_s)->criteria.size(), 2);
    QCOMPARE(restarted.names().size(), 2);
}

void TestLibraryStores::savedSearchesRefusals()
{
    SavedSearches searches;
    const QList<search::Criterion> one = {{{}, u"Livraison"_s, u"Vrai"_s, {}}};
    // Refused with a message: a blank name, a 200-character name, no criteria and ten criteria;
    // none of them is stored, as the names checked at the end show.
    QVERIFY(!searches.save(u"   "_s, one).isEmpty());
    QVERIFY(!searches.save(QString(200, u'x'), one).isEmpty());
    QVERIFY(!searches.save(u"Vide"_s, {}).isEmpty());
    QVERIFY(!searches.save(u"Trop"_s, QList<search::Criterion>(10, one[0])).isEmpty());
    QCOMPARE(searches.save(u"A"_s, one), QString());
    QCOMPARE(searches.save(u"B"_s, one), QString());
    // Renaming onto a name in use, or renaming or removing a name not there, returns its message
    // and changes nothing.
    QCOMPARE(searches.rename(u"A"_s, u"B"_s), u"Une recherche s'appelle déjà « B »."_s);
    QCOMPARE(searches.rename(u"Z"_s, u"Y"_s), u"Aucune recherche ne s'appelle « Z »."_s);
    QCOMPARE(searches.remove(u"Z"_s), u"Aucune recherche ne s'appelle « Z »."_s);
    QCOMPARE(searches.names(), (QStringList{u"A"_s, u"B"_s}));
}

void TestLibraryStores::damagedSearches_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not JSON") << QByteArray("<xml/>");
    // A file in the memory's format is foreign here.
    QTest::newRow("foreign format") << QByteArray(R"({"format": "kelvane-mes-documents", "version": 1})");
    QTest::newRow("criteria missing") << QByteArray(
        R"({"format": "kelvane-recherches", "version": 1, "recherches": [{"nom": "A"}]})");
    // Two searches under one name make the whole file refused as damaged.
    QTest::newRow("name twice") << QByteArray(
        R"({"format": "kelvane-recherches", "version": 1, "recherches": [)"
        R"({"nom": "A", "critères": [{"liaison": "", "champ": "Livraison", "condition": "Vrai"}]},)"
        R"({"nom": "A", "critères": [{"liaison": "", "champ": "Livraison", "condition": "Vrai"}]}]})");
    QTest::newRow("field not text") << QByteArray(
        R"({"format": "kelvane-recherches", "version": 1, "recherches": [)"
        R"({"nom": "A", "critères": [{"liaison": "", "champ": 3, "condition": "Vrai"}]}]})");
}

void TestLibraryStores::damagedSearches()
{
    QFETCH(QByteArray, bytes);
    SavedSearches searches;
    writeFile(searches.path(), bytes);
    searches.load();
    // Whatever the damage, the list starts empty, with one notice naming the file and one
    // set-aside copy under the library root.
    QVERIFY(searches.searches().isEmpty());
    const QStringList notices = searches.takeNotices();
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices[0].contains(u"recherches.json"_s), qPrintable(notices[0]));
    QCOMPARE(setAsideFiles(libraryRoot(), u"recherches.json"_s).size(), 1);
}

void TestLibraryStores::storeUnderUserData()
{
    // Under the user's data folder, one folder per reference folder.
    const QString store = referenceStore(u"/srv/ref"_s);
    // The store's folder name has 32 characters and depends only on the reference folder's path:
    // the same path gives the same store, another path another.
    QVERIFY(store.startsWith(m_home->path() + u"/kelvane/references/"_s));
    QCOMPARE(QFileInfo(store).fileName().size(), 32);
    QCOMPARE(referenceStore(u"/srv/ref"_s), store);
    QVERIFY(referenceStore(u"/srv/ref2"_s) != store);
}

void TestLibraryStores::oversizedFileRefusedUnread()
{
    const QString path = m_home->filePath(u"gros"_s);
    writeFile(path, QByteArray(kMaxListBytes + 1, 'x'));
    // One byte over the limit: refused with an error, nothing read, and not reported as absent.
    const StoredRead read = readStoredFile(path, kMaxListBytes);
    QVERIFY(!read.absent);
    QVERIFY(read.bytes.isEmpty());
    QVERIFY(read.error.contains(u"trop grand"_s));
    // Not a regular file: refused, never opened (a FIFO would block).
    QVERIFY(QDir().mkpath(m_home->filePath(u"dossier"_s)));
    QVERIFY(!readStoredFile(m_home->filePath(u"dossier"_s), kMaxListBytes).error.isEmpty());
    // A missing file is absent, not an error.
    QVERIFY(readStoredFile(m_home->filePath(u"absent"_s), kMaxListBytes).absent);
}

QTEST_GUILESS_MAIN(TestLibraryStores)
#include "tst_librarystores.moc"
