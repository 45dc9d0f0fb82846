// SPDX-License-Identifier: GPL-3.0-or-later
// The document card and "Mes documents" on real Jet 4 references: every
// field and category of a document with many flags, the tree paths that
// lead to it, and remembered documents across a restart and a reference
// update that withdraws one.
#include "catalogues/CatalogueBuilder.h"
#include "catalogues/CatalogueTreeModel.h"
#include "data/DataModule.h"
#include "FixtureDatabase.h"
#include "library/CurrentDocuments.h"
#include "library/DocumentCard.h"
#include "library/DocumentMemory.h"
#include "library/LibraryPaths.h"
#include "library/MyDocuments.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kelvane;
using namespace kelvane::library;

namespace {

// A document M1 of nature D2 carrying a reference, a complement, a year, a version date, two
// keywords, a link, two phases, level 2 and a chain of building-part flags from PrSuperstr down to
// PrSuperStrBAEstrVoil; the cases below expect each of these on the card or in the trees.
QVariantMap manyFlags()
{
    return testing::document(u"M1"_s, u"Voiles en béton armé"_s, u"D2"_s,
                             {{u"Réfdoc"_s, u"DTR B-C 2.2"_s},
                              {u"ComplIntituleDoc"_s, u"règles de calcul"_s},
                              {u"AnnéeEdition"_s, 2012},
                              {u"dateversion"_s, u"2013-04-05"_s},
                              {u"MotCles1"_s, u"voile"_s},
                              {u"MotCles2"_s, u"séisme"_s},
                              {u"LienDoc"_s, u"dtr-bc22"_s},
                              {u"Réalisation"_s, true},
                              {u"Livraison"_s, true},
                              {u"NiveauDoc2"_s, true},
                              {u"PrSol"_s, true},
                              {u"PrSuperstr"_s, true},
                              {u"PrSuperStrCM"_s, true},
                              {u"PrSuperStrBA"_s, true},
                              {u"PrSuperStrBAEstr"_s, true},
                              {u"PrSuperStrBAEstrVoil"_s, true},
                              // Under a category it does not have: the trees do not show it there.
                              {u"PrEtancheiteAcc"_s, true}});
}

// Keeps the base reference's other tables and replaces only its documents, so each case chooses
// exactly which rows the query can return.
fixtures::Referentiel withDocuments(const QList<QVariantMap> &documents)
{
    fixtures::Referentiel referentiel = testing::baseReferentiel();
    referentiel.documents = documents;
    return referentiel;
}

} // namespace

class TestDocumentCard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cardOfADocumentWithManyFlags();
    void treePaths();
    void unknownCode();
    void rememberedAcrossRestartAndUpdate();

private:
    QTemporaryDir m_home;
};

// Stores from referenceStore are placed under XDG_DATA_HOME, so it is pointed at a temporary
// folder that goes away with the test object.
void TestDocumentCard::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
}

void TestDocumentCard::cardOfADocumentWithManyFlags()
{
    // A0 sits before M1, so the card has to be picked by its code and not taken as the first row.
    testing::FixtureDatabase db(withDocuments({testing::document(u"A0"_s, u"Autre"_s, u"D1"_s), manyFlags()}));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    TdmR module;
    module.create();
    const DocumentCard card = documentCard(module.ConnexionBD(), u"M1"_s);
    QVERIFY(card.found);
    // The date of version is taken from the card itself because its exact text is not fixed here;
    // below it is checked only for the year and month digits.
    const QList<CardField> expected = {
        {u"Code"_s, u"M1"_s},
        {u"Référence"_s, u"DTR B-C 2.2"_s},
        {u"Intitulé"_s, u"Voiles en béton armé"_s},
        {u"Complément d'intitulé"_s, u"règles de calcul"_s},
        {u"Nature"_s, u"Réglementation"_s},
        {u"Type"_s, u"DTR"_s},
        {u"Type détaillé"_s, u"Calcul"_s},
        {u"Année d'édition"_s, u"2012"_s},
        {u"Date de version"_s, card.fields.value(8).value},
        {u"Mots clés"_s, u"voile ; séisme"_s},
        {u"Fiche"_s, u"non"_s},
        {u"Document"_s, u"dtr-bc22"_s},
    };
    QCOMPARE(card.fields, expected);
    QVERIFY2(card.fields[8].value.contains(u"2013"_s) && card.fields[8].value.contains(u"04"_s),
             qPrintable(card.fields[8].value));
    // Each building part is its chain of flagged categories joined with " / ", from PrSol alone
    // down to the Voile entry under Eléments de structure; PrEtancheiteAcc gives no entry.
    QCOMPARE(card.buildingParts,
             (QStringList{u"Reconnaissance de Sol"_s, u"Superstructure"_s, u"Superstructure / Charpente métallique"_s,
                          u"Superstructure / Béton armé"_s, u"Superstructure / Béton armé / Eléments de structure"_s,
                          u"Superstructure / Béton armé / Eléments de structure / Voile"_s}));
    QCOMPARE(card.phases, (QStringList{u"Réalisation"_s, u"Livraison"_s}));
    QCOMPARE(card.levels, QStringList{u"Niveau 2"_s});
    // Reference, title and edition year, joined with ", ".
    QCOMPARE(referenceText(card), u"DTR B-C 2.2, Voiles en béton armé, 2012"_s);
}

void TestDocumentCard::treePaths()
{
    testing::FixtureDatabase db(withDocuments({testing::document(u"A0"_s, u"Autre"_s, u"D1"_s), manyFlags()}));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    TdmR module;
    CatalogueTreeModel niveau, phasage, fiches;
    // The builder is given the module and the three models; each of the three calls below fills
    // one of them once module.create() has run.
    CatalogueBuilder builder(module, &niveau, &phasage, &fiches);
    module.create();
    builder.cataloguePhasage1niv();
    builder.CatalogueNiveau1niv();
    builder.CatalogueFiches1niv();

    DocumentCard card = documentCard(module.ConnexionBD(), u"M1"_s);
    // Each path starts with the label given here, then goes through the tree's nodes to an entry
    // holding the document's title.
    addTreePaths(card, u"Niveau Documentaire"_s, niveau);
    addTreePaths(card, u"Phasage"_s, phasage);
    addTreePaths(card, u"Fiches"_s, fiches);
    QVERIFY(!card.treePaths.isEmpty());
    int levelPaths = 0, phasePaths = 0;
    for (const QString &path : std::as_const(card.treePaths)) {
        QVERIFY2(path.contains(u"Voiles en béton armé"_s), qPrintable(path));
        QVERIFY2(!path.contains(u"Autre"_s), qPrintable(path));
        levelPaths += path.startsWith(u"Niveau Documentaire / Niveau 2 / DTR / Calcul / "_s);
        phasePaths += path.startsWith(u"Phasage / "_s);
    }
    // In the level tree M1 appears once, under Niveau 2, then its type DTR and detailed type
    // Calcul, the same values the card shows.
    QCOMPARE(levelPaths, 1);
    // Hung under each of its building parts in both of its phases.
    QVERIFY(phasePaths >= 2);
    // At least one phase path must go through Réalisation and the Voile node, the deepest of the
    // flagged building parts.
    bool underWall = false;
    for (const QString &path : std::as_const(card.treePaths))
        underWall = underWall || (path.startsWith(u"Phasage / Réalisation / "_s) && path.contains(u" / Voile / "_s));
    QVERIFY2(underWall, qPrintable(card.treePaths.join(u'\n')));
}

void TestDocumentCard::unknownCode()
{
    testing::FixtureDatabase db(withDocuments({manyFlags()}));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    TdmR module;
    module.create();
    // A code holding a quote and an always-true OR: the test expects no card, as when the text is
    // compared only as a value and matches no row.
    const DocumentCard card = documentCard(module.ConnexionBD(), u"absent' OR 1=1 --"_s);
    QVERIFY(!card.found);
    QVERIFY(card.fields.isEmpty());
}

void TestDocumentCard::rememberedAcrossRestartAndUpdate()
{
    QTemporaryDir reference;
    QVERIFY(reference.isValid());
    const QString store = referenceStore(reference.path());
    // Builds a fixture database for the given rows, opens it and reads their states; the database
    // lives only inside the call, so each reference is a fresh one.
    auto documentsOf = [](const QList<QVariantMap> &rows) {
        testing::FixtureDatabase db(withDocuments(rows));
        TdmR module;
        module.create();
        return documentStates(*documentRows(module.ConnexionBD()), false);
    };
    const DocumentStates first
        = documentsOf({testing::document(u"A"_s, u"Alpha"_s, u"D1"_s), testing::document(u"B"_s, u"Bêta"_s, u"D1"_s)});
    QCOMPARE(first.size(), 2);
    {
        // The memory is built in its own block so it is gone before the restart below reads the
        // file back; B is opened last and made a favourite.
        DocumentMemory memory(store);
        memory.load();
        memory.noteOpened({first[0].code, first[0].ref, first[0].title, QDateTime::currentDateTimeUtc()});
        memory.noteOpened({first[1].code, first[1].ref, first[1].title, QDateTime::currentDateTimeUtc()});
        QVERIFY(memory.addFavourite({first[1].code, first[1].ref, first[1].title, QDateTime::currentDateTimeUtc()}));
    }
    // The next reference withdraws B and retitles A.
    const DocumentStates second = documentsOf({testing::document(u"A"_s, u"Alpha révisé"_s, u"D1"_s)});
    DocumentMemory restarted(store);
    restarted.load();
    // Favourites come first, then the recent list newest first, so B (opened after A) precedes A;
    // each row is matched against the second reference.
    const QList<QVariantList> rows = myDocumentRows(restarted, second);
    QCOMPARE(rows.size(), 3);
    // Liste, CodeDoc, Réfdoc, IntituléDoc, État, Date, LienDoc
    QCOMPARE(rows[0][0].toString(), u"Favori"_s);
    QCOMPARE(rows[0][1].toString(), u"B"_s);
    QCOMPARE(rows[0][3].toString(), u"Bêta"_s);
    // B is no longer in the second reference, so it shows withdrawnState() and no link, while its
    // title is the remembered one.
    QCOMPARE(rows[0][4].toString(), withdrawnState());
    QCOMPARE(rows[0][6].toString(), QString()); // nothing to open
    QCOMPARE(rows[1][1].toString(), u"B"_s);
    QCOMPARE(rows[1][4].toString(), withdrawnState());
    QCOMPARE(rows[2][0].toString(), u"Récent"_s);
    QCOMPARE(rows[2][1].toString(), u"A"_s);
    QCOMPARE(rows[2][3].toString(), u"Alpha révisé"_s); // as the reference holds it now
    // A document still present has an empty state.
    QCOMPARE(rows[2][4].toString(), QString());
    QCOMPARE(rows[2][6].toString(), u"A"_s);
    // Still remembered: a later reference that holds B again shows it whole.
    QCOMPARE(restarted.recent().size(), 2);
}

QTEST_GUILESS_MAIN(TestDocumentCard)
#include "tst_documentcard.moc"
