// SPDX-License-Identifier: GPL-3.0-or-later
// The three catalogue trees built from fixture databases, compared as text.
#include "catalogues/BuildingParts.h"
#include "catalogues/CatalogueBuilder.h"
#include "catalogues/CatalogueTreeModel.h"
#include "data/DatabaseError.h"
#include "data/DataModule.h"
#include "FixtureDatabase.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kelvane;
using testing::document;

namespace {

struct Trees {
    CatalogueTreeModel niveau, phasage, fiches;
};

// Writes the reference, creates the data module on it and builds the three
// trees as at start-up.
struct Built {
    explicit Built(const fixtures::Referentiel &ref) : db(ref)
    {
        if (!db.ok())
            return;
        module.create();
        builder.cataloguePhasage1niv();
        builder.CatalogueNiveau1niv();
        builder.CatalogueFiches1niv();
    }
    testing::FixtureDatabase db;
    TdmR module;
    Trees trees;
    CatalogueBuilder builder{module, &trees.niveau, &trees.phasage, &trees.fiches};
};

// The index of a building part by the design's name for its node.
std::size_t part(const char *node)
{
    const std::vector<BuildingPart> &parts = buildingParts();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (qstrcmp(parts[i].node, node) == 0)
            return i;
    }
    qFatal("no building part %s", node);
}

QString lines(const QStringList &l)
{
    return l.join(u'\n') + u'\n';
}

const std::pair<QString, QVariant> on(const char16_t *flag)
{
    return {QString::fromUtf16(flag), true};
}

} // namespace

class TestCatalogues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buildingPartPlacement_data();
    void buildingPartPlacement();
    void workedExampleAndRemembering();
    void phaseAndLevelTrees();
    void emptyChapterListGivesEmptyTrees();
    void nullTextsReadAsEmpty();
};

void TestCatalogues::buildingPartPlacement_data()
{
    QTest::addColumn<QVariantMap>("flags");
    QTest::addColumn<QString>("tree"); // the data-sheet tree
    auto flags = [](std::initializer_list<const char16_t *> names) {
        QVariantMap m;
        for (auto n : names)
            m.insert(QString::fromUtf16(n), true);
        return m;
    };
    const QString doc = u"Fiche ***** [ F1 ] *****"_s;
    QTest::newRow("no flag: top level") << flags({}) << lines({doc});
    QTest::newRow("child without parent is ignored") << flags({u"PrInfraFondation"}) << lines({doc});
    QTest::newRow("two top-level flags") << flags({u"PrSol", u"PrCET"})
        << lines({u"Reconnaissance de Sol"_s, u"  "_s + doc, u"Corps d'état Technique et Secondaire"_s, u"  "_s + doc});
    QTest::newRow("fondation without kind goes under infrastructure")
        << flags({u"PrInfrastr", u"PrInfraFondation"})
        << lines({u"Infrastructure"_s, u"  Fondation"_s, u"  "_s + doc});
    QTest::newRow("portique without members")
        << flags({u"PrSuperstr", u"PrSuperStrCM", u"PrSuperStrCMPautoStb"})
        << lines({u"Superstructure"_s, u"  Charpente métallique"_s, u"    Portique auto stable"_s, u"      "_s + doc});
    QTest::newRow("palée with assembly")
        << flags({u"PrSuperstr", u"PrSuperStrCM", u"PrSuperStrCMPaleTriang", u"PrSuperStrCMPaleTriangAssembage"})
        << lines({u"Superstructure"_s, u"  Charpente métallique"_s, u"    Palée Triangulée"_s, u"      Assemblage"_s,
                  u"        "_s + doc});
    QTest::newRow("béton armé elements fallback")
        << flags({u"PrSuperstr", u"PrSuperStrBA", u"PrSuperStrBAEstr"})
        << lines({u"Superstructure"_s, u"  Béton armé"_s, u"    Eléments de structure"_s, u"      "_s + doc});
    QTest::newRow("béton armé fallback")
        << flags({u"PrSuperstr", u"PrSuperStrBA"}) << lines({u"Superstructure"_s, u"  Béton armé"_s, u"    "_s + doc});
    QTest::newRow("superstructure fallback") << flags({u"PrSuperstr"}) << lines({u"Superstructure"_s, u"  "_s + doc});
    QTest::newRow("two leaves")
        << flags({u"PrSuperstr", u"PrSuperStrCB", u"PrSuperStrMixte"})
        << lines({u"Superstructure"_s, u"  Charpente en bois"_s, u"    "_s + doc, u"  Mixte"_s, u"    "_s + doc});
    QTest::newRow("étanchéité fallback and jardin")
        << flags({u"PrEtancheite", u"PrEtancheiteJardin", u"PrClosCouvert"})
        << lines({u"Clos et Couvert"_s, u"  "_s + doc, u"Etanchéité"_s, u"  Etanchéité Terrasse jardin"_s, u"    "_s + doc});
    QTest::newRow("autres ouvrages fallback") << flags({u"PrAutOuvrage"}) << lines({u"Autres ouvrages"_s, u"  "_s + doc});
    QTest::newRow("silos") << flags({u"PrAutOuvrage", u"PrAutOuvrageSilos"})
        << lines({u"Autres ouvrages"_s, u"  Silos"_s, u"    "_s + doc});
}

void TestCatalogues::buildingPartPlacement()
{
    QFETCH(QVariantMap, flags);
    QFETCH(QString, tree);
    auto ref = testing::baseReferentiel();
    QVariantMap sheet = document(u"F1"_s, u"Fiche"_s, u"D1"_s, {on(u"fiches")});
    sheet.insert(flags);
    ref.documents = {sheet};
    Built built(ref);
    QVERIFY2(built.db.ok(), qPrintable(built.db.error()));
    Trees &trees = built.trees;
    QCOMPARE(trees.fiches.outline(), tree);
}

void TestCatalogues::workedExampleAndRemembering()
{
    // A: Infrastructure + Sous Sol; B: Infrastructure only; C: Sol,
    // Infrastructure, Fondation, Fondation Profonde. Data sheets, so the
    // categories form the top level; a normal document stays out.
    auto ref = testing::baseReferentiel();
    ref.documents = {
        document(u"A"_s, u"A"_s, u"D1"_s, {on(u"fiches"), on(u"PrInfrastr"), on(u"PrinfraSsol"), {u"TrieDoc"_s, 1}}),
        document(u"B"_s, u"B"_s, u"D1"_s, {on(u"fiches"), on(u"PrInfrastr"), {u"TrieDoc"_s, 2}, {u"LienDoc"_s, {}}}),
        document(u"C"_s, u"C"_s, u"D1"_s, {on(u"fiches"), on(u"PrSol"), on(u"PrInfrastr"), on(u"PrInfraFondation"),
                                           on(u"PrInfraFondProf"), {u"TrieDoc"_s, 3}, {u"ComplIntituleDoc"_s, u" (suite)"_s}}),
        document(u"N"_s, u"Not a sheet"_s, u"D1"_s, {on(u"PrSol")}),
    };
    Built built(ref);
    QVERIFY2(built.db.ok(), qPrintable(built.db.error()));
    TdmR &module = built.module;
    CatalogueBuilder &builder = built.builder;
    Trees &trees = built.trees;
    QCOMPARE(trees.fiches.outline(), lines({
        u"Infrastructure"_s,
        u"  Sous Sol"_s,
        u"    A ***** [ A ] *****"_s,
        u"  B"_s,
        u"  Fondation"_s,
        u"    Fondation Profonde"_s,
        u"      C (suite) ***** [ C ] *****"_s,
        u"Reconnaissance de Sol"_s,
        u"  C (suite) ***** [ C ] *****"_s,
    }));
    // Document nodes keep their link; categories and link-less documents have none.
    const auto &infra = trees.fiches.children(trees.fiches.children(NoNode)[0]);
    QCOMPARE(trees.fiches.link(trees.fiches.children(infra[0])[0]), u"A"_s);
    QCOMPARE(trees.fiches.link(infra[1]), QString());
    QCOMPARE(trees.fiches.link(infra[0]), QString());
    QVERIFY(builder.rememberedNode(part("NodeInfraFondProf")) != NoNode);
    QCOMPARE(trees.fiches.text(builder.rememberedNode(part("NodeInfra"))), u"Infrastructure"_s);
    builder.reinitialisationNode();
    for (std::size_t i = 0; i < buildingParts().size(); ++i)
        QCOMPARE(builder.rememberedNode(i), NoNode);
    // A run over a list at its end adds nothing but still forgets the nodes
    // of the run before.
    CatalogueTreeModel scratch;
    module.Ftprincipe->first();
    builder.InsertNiveau(module.Ftprincipe, NoNode, &scratch);
    QCOMPARE(scratch.text(builder.rememberedNode(part("NodeSol"))), u"Reconnaissance de Sol"_s);
    const int nodes = scratch.nodeCount();
    QVERIFY(module.Ftprincipe->eof());
    builder.InsertNiveau(module.Ftprincipe, NoNode, &scratch);
    QCOMPARE(scratch.nodeCount(), nodes);
    QCOMPARE(builder.rememberedNode(part("NodeSol")), NoNode);
}

void TestCatalogues::phaseAndLevelTrees()
{
    // D2 "Calcul" (under DTR) and D4 "Calcul" (under Normes NA) share a label:
    // each lists the documents of both. "10" sorts before "9".
    auto ref = testing::baseReferentiel();
    ref.documents = {
        document(u"L"_s, u"Loi"_s, u"D1"_s, {on(u"ConceptionEtudes"), on(u"Réalisation"), on(u"NiveauDoc1"), on(u"NiveauDoc2")}),
        document(u"K"_s, u"Calcul BA"_s, u"D2"_s, {on(u"ConceptionEtudes"), on(u"PrSuperstr"), on(u"NiveauDoc1")}),
        document(u"S"_s, u"Séisme"_s, u"D3"_s, {on(u"ConceptionEtudes"), on(u"NiveauDoc1")}),
        document(u"N"_s, u"Norme calcul"_s, u"D4"_s, {on(u"ConceptionEtudes")}),
        document(u"F"_s, u"Fiche"_s, u"D1"_s, {on(u"ConceptionEtudes"), on(u"NiveauDoc1"), on(u"fiches")}),
    };
    Built built(ref);
    QVERIFY2(built.db.ok(), qPrintable(built.db.error()));
    Trees &trees = built.trees;
    QCOMPARE(trees.phasage.outline(), lines({
        u"Exigences d'habitabilité"_s,
        u"Conception et études"_s,
        u"  Lois"_s,
        u"    Textes généraux"_s,
        u"      Loi ***** [ L ] *****"_s,
        u"  DTR"_s,
        u"    Séismes"_s,
        u"      Séisme ***** [ S ] *****"_s,
        u"    Calcul"_s,
        u"      Superstructure"_s,
        u"        Calcul BA ***** [ K ] *****"_s,
        u"      Norme calcul ***** [ N ] *****"_s,
        u"  Normes NA"_s,
        u"    Calcul"_s,
        u"      Superstructure"_s,
        u"        Calcul BA ***** [ K ] *****"_s,
        u"      Norme calcul ***** [ N ] *****"_s,
        u"Réalisation"_s,
        u"  Lois"_s,
        u"    Textes généraux"_s,
        u"      Loi ***** [ L ] *****"_s,
        u"Livraison"_s,
    }));
    QCOMPARE(trees.niveau.outline(), lines({
        u"Niveau 1"_s,
        u"  Lois"_s,
        u"    Textes généraux"_s,
        u"      Loi ***** [ L ] *****"_s,
        u"  DTR"_s,
        u"    Séismes"_s,
        u"      Séisme ***** [ S ] *****"_s,
        u"    Calcul"_s,
        u"      Calcul BA ***** [ K ] *****"_s,
        u"Niveau 2"_s,
        u"  Lois"_s,
        u"    Textes généraux"_s,
        u"      Loi ***** [ L ] *****"_s,
    }));
    QCOMPARE(trees.fiches.outline(), lines({u"Fiche ***** [ F ] *****"_s}));
}

void TestCatalogues::emptyChapterListGivesEmptyTrees()
{
    auto ref = testing::baseReferentiel();
    ref.fields.clear();
    ref.documents = {document(u"L"_s, u"Loi"_s, u"D1"_s, {on(u"ConceptionEtudes"), on(u"NiveauDoc1")})};
    Built built(ref);
    QVERIFY2(built.db.ok(), qPrintable(built.db.error()));
    Trees &trees = built.trees;
    QCOMPARE(trees.phasage.nodeCount(), 0);
    QCOMPARE(trees.niveau.nodeCount(), 0);
    // A second run does not rewind the chapters: it leaves the tree empty.
    built.builder.CatalogueNiveau1niv();
    QCOMPARE(trees.niveau.nodeCount(), 0);
}

void TestCatalogues::nullTextsReadAsEmpty()
{
    // One record with null texts must not stop the start-up.
    auto ref = testing::baseReferentiel();
    ref.types[0].insert(u"TypeDoc"_s, QVariant());
    ref.documents = {
        document(u"X"_s, QString(), u"D1"_s, {{u"IntituléDoc"_s, {}}, on(u"NiveauDoc1"), on(u"ConceptionEtudes")}),
        document(u"F"_s, QString(), u"D1"_s, {{u"IntituléDoc"_s, {}}, on(u"fiches")}),
    };
    Built built(ref);
    QVERIFY2(built.db.ok(), qPrintable(built.db.error()));
    Trees &trees = built.trees;
    QCOMPARE(trees.niveau.outline(), lines({u"Niveau 1"_s, u"  "_s, u"    Textes généraux"_s, u"       ***** [ X ] *****"_s,
                                            u"Niveau 2"_s}));
    QCOMPARE(trees.fiches.outline(), lines({u" ***** [ F ] *****"_s}));
}

QTEST_GUILESS_MAIN(TestCatalogues)
#include "tst_catalogues.moc"
