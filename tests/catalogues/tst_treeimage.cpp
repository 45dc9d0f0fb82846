// SPDX-License-Identifier: GPL-3.0-or-later
// A finished tree as one block: the model shows the same tree before and
// after freezing and from an adopted copy of the block, and a block from
// outside with any size, offset or link out of place is refused.
#include "catalogues/CatalogueTreeModel.h"
#include "catalogues/TreeImage.h"

#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// Two top-level nodes, one with children and a grandchild; links on leaves.
void fill(CatalogueTreeModel &tree)
{
    const TreeNode a = tree.append(NoNode, u"Infrastructure"_s);
    const TreeNode b = tree.append(a, u"Fondation"_s);
    tree.append(b, u"DTU 13.12 ***** [ D1 ] *****"_s, u"D1"_s);
    tree.append(a, u"Dallage é ***** [ D2 ] *****"_s, u"D2"_s);
    tree.append(NoNode, u"Superstructure"_s);
}

// The tree's block as the start-up cache stores it: its parts one after the other.
QByteArray frozenBlock(CatalogueTreeModel &tree)
{
    QByteArray block;
    for (const QByteArray &part : tree.freeze())
        block += part;
    return block;
}

constexpr int HeaderBytes = sizeof(TreeImage::Header);
constexpr int NodeBytes = sizeof(TreeImage::Node);

void setU32(QByteArray &block, int at, std::uint32_t value)
{
    std::memcpy(block.data() + at, &value, sizeof value);
}

int nodeField(int node, int field) // field: 0 parent, 1 row, 2 textAt, 3 textSize, 4 linkSize, 5 childAt, 6 childCount
{
    return HeaderBytes + node * NodeBytes + field * 4;
}

} // namespace

class TestTreeImage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameTreeFrozenAndAdopted();
    void appendAfterFreezing();
    void handedOverFromAnotherThread_data();
    void handedOverFromAnotherThread();
    void repeatedDocumentKeptOnce();
    void manyDocumentsKeptOnce();
    void malformedBlocks_data();
    void malformedBlocks();
};

void TestTreeImage::sameTreeFrozenAndAdopted()
{
    CatalogueTreeModel growing;
    fill(growing);
    const QString outline = growing.outline();
    const QModelIndex leaf = growing.index(0, 0, growing.index(0, 0, growing.index(0, 0)));
    QCOMPARE(leaf.data(CatalogueTreeModel::LinkRole).toString(), u"D1"_s);

    QSignalSpy resets(&growing, &QAbstractItemModel::modelReset);
    const QByteArray block = frozenBlock(growing);
    QVERIFY(TreeImage::isValid(block));
    QCOMPARE(resets.count(), 0); // same nodes: views keep their indexes
    QCOMPARE(growing.outline(), outline);
    QCOMPARE(leaf.data(CatalogueTreeModel::LinkRole).toString(), u"D1"_s);
    QCOMPARE(growing.parent(leaf).data().toString(), u"Fondation"_s);

    auto kept = std::make_shared<QByteArray>(block);
    CatalogueTreeModel adopted;
    adopted.adopt(*kept, kept);
    QCOMPARE(adopted.outline(), outline);
    QCOMPARE(adopted.nodeCount(), growing.nodeCount());
    QCOMPARE(adopted.rowCount(), 2);
    const QModelIndex dallage = adopted.index(1, 0, adopted.index(0, 0));
    QCOMPARE(dallage.data().toString(), u"Dallage é ***** [ D2 ] *****"_s);
    QCOMPARE(dallage.data(CatalogueTreeModel::LinkRole).toString(), u"D2"_s);
    QCOMPARE(adopted.parent(dallage), adopted.index(0, 0));
}

void TestTreeImage::handedOverFromAnotherThread_data()
{
    QTest::addColumn<bool>("adopted");
    QTest::newRow("built there") << false;
    QTest::newRow("adopted there from a block") << true;
}

void TestTreeImage::handedOverFromAnotherThread()
{
    // The tree a worker makes in a model of its own, which goes with the
    // worker: the model a view shows takes it over, whole, nodes and links.
    QFETCH(bool, adopted);
    CatalogueTreeModel here;
    fill(here);
    const QString outline = here.outline();
    FrozenTree handed;
    std::thread worker([&] {
        CatalogueTreeModel there;
        fill(there);
        if (adopted) {
            auto kept = std::make_shared<QByteArray>(frozenBlock(there));
            there.adopt(*kept, kept);
        }
        handed = there.frozenTree();
    });
    worker.join();
    QVERIFY(!handed.isNull());
    CatalogueTreeModel shown;
    QSignalSpy resets(&shown, &QAbstractItemModel::modelReset);
    shown.showTree(handed);
    handed = {}; // the model alone keeps the tree alive now
    QCOMPARE(resets.count(), 1);
    QCOMPARE(shown.outline(), outline);
    QCOMPARE(shown.nodeCount(), here.nodeCount());
    for (TreeNode node = 0; node < here.nodeCount(); ++node) {
        QCOMPARE(shown.textUtf8(node), here.textUtf8(node));
        QCOMPARE(shown.link(node), here.link(node));
        QCOMPARE(shown.parentOf(node), here.parentOf(node));
    }
    const QModelIndex leaf = shown.index(0, 0, shown.index(0, 0, shown.index(0, 0)));
    QCOMPARE(leaf.data(CatalogueTreeModel::LinkRole).toString(), u"D1"_s);
    // Still a tree that grows when asked to.
    shown.append(NoNode, u"Autres ouvrages"_s);
    QCOMPARE(shown.outline(), outline + u"Autres ouvrages\n"_s);
}

void TestTreeImage::appendAfterFreezing()
{
    CatalogueTreeModel tree;
    fill(tree);
    tree.freeze();
    QSignalSpy inserted(&tree, &QAbstractItemModel::rowsInserted);
    const TreeNode added = tree.append(1, u"Fondation Profonde"_s);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(tree.parentOf(added), 1);
    QCOMPARE(tree.outline(),
             u"Infrastructure\n  Fondation\n    DTU 13.12 ***** [ D1 ] *****\n    Fondation Profonde\n"
             "  Dallage é ***** [ D2 ] *****\nSuperstructure\n"_s);
    QVERIFY(TreeImage::isValid(frozenBlock(tree)));
    // A node like one of the frozen tree: the same caption and link.
    const TreeNode like = tree.appendLike(4, 2);
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(tree.text(like), u"DTU 13.12 ***** [ D1 ] *****"_s);
    QCOMPARE(tree.link(like), u"D1"_s);
    QVERIFY(TreeImage::isValid(frozenBlock(tree)));
}

void TestTreeImage::repeatedDocumentKeptOnce()
{
    CatalogueTreeModel tree;
    const TreeNode a = tree.append(NoNode, u"Sol"_s);
    const TreeNode b = tree.append(NoNode, u"Dallage"_s);
    const QString caption = u"DTU 13.3 ***** [ D1 ] *****"_s;
    const TreeNode first = tree.append(a, caption, u"D1"_s);
    const TreeNode again = tree.append(b, caption, u"D1"_s);
    const TreeNode otherLink = tree.append(b, caption, u"D2"_s);     // same caption, another document
    const TreeNode split = tree.append(b, caption + u"D"_s, u"1"_s); // same bytes, cut elsewhere
    const TreeNode like = tree.appendLike(a, otherLink);             // shown again, by node
    QCOMPARE(tree.text(like), caption);
    QCOMPARE(tree.link(like), u"D2"_s);
    const QByteArray block = frozenBlock(tree);
    QVERIFY(TreeImage::isValid(block));
    const TreeImage image(block);
    QCOMPARE(image.node(again).textAt, image.node(first).textAt);
    QVERIFY(image.node(otherLink).textAt != image.node(first).textAt);
    QVERIFY(image.node(split).textAt != image.node(first).textAt);
    QCOMPARE(image.node(like).textAt, image.node(otherLink).textAt);
    QCOMPARE(image.node(like).parent, a);
    for (TreeNode node : {first, again, otherLink, split})
        QVERIFY(tree.text(node).startsWith(caption));
    QCOMPARE(tree.link(again), u"D1"_s);
    QCOMPARE(tree.link(otherLink), u"D2"_s);
    QCOMPARE(tree.link(split), u"1"_s);
    QCOMPARE(tree.text(split), caption + u"D"_s);
    // Headings, the three distinct documents: the repeated one is stored once.
    const qsizetype once = QByteArray("SolDallage").size() + 3 * (caption.toUtf8().size() + 2);
    QCOMPARE(qsizetype(image.nodeCount()), 7);
    QCOMPARE(block.size() - TreeImage::structureSize(7), once);
}

void TestTreeImage::manyDocumentsKeptOnce()
{
    // Enough documents for the table of kept texts to grow several times.
    CatalogueTreeModel tree;
    const TreeNode phases[] = {tree.append(NoNode, u"A"_s), tree.append(NoNode, u"B"_s)};
    constexpr int Documents = 20000;
    qsizetype distinct = 2;
    for (const TreeNode phase : phases) {
        for (int i = 0; i < Documents; ++i) {
            const QString link = u"D%1"_s.arg(i);
            tree.append(phase, u"Document %1 ***** [ %2 ] *****"_s.arg(i % 7000).arg(link), link);
            if (phase == phases[0])
                distinct += (u"Document %1 ***** [ %2 ] *****"_s.arg(i % 7000).arg(link) + link).size();
        }
    }
    const QByteArray block = frozenBlock(tree);
    QVERIFY(TreeImage::isValid(block));
    const TreeImage image(block);
    QCOMPARE(block.size() - TreeImage::structureSize(image.nodeCount()), distinct);
    for (int i = 0; i < Documents; i += 997) {
        const TreeNode first = tree.children(phases[0])[std::size_t(i)];
        const TreeNode second = tree.children(phases[1])[std::size_t(i)];
        QCOMPARE(image.node(second).textAt, image.node(first).textAt);
        QCOMPARE(tree.link(second), u"D%1"_s.arg(i));
    }
}

void TestTreeImage::malformedBlocks_data()
{
    // Nodes in append order: 0 Infrastructure, 1 Fondation, 2 DTU, 3 Dallage, 4 Superstructure.
    QTest::addColumn<std::function<void(QByteArray &)>>("damage");
    using Damage = std::function<void(QByteArray &)>;
    QTest::newRow("shorter than a header") << Damage([](QByteArray &b) { b.truncate(HeaderBytes - 1); });
    QTest::newRow("one byte short") << Damage([](QByteArray &b) { b.chop(1); });
    QTest::newRow("one byte over") << Damage([](QByteArray &b) { b.append('x'); });
    QTest::newRow("huge node count") << Damage([](QByteArray &b) { setU32(b, 0, 0x7fffffff); });
    QTest::newRow("more top-level nodes than nodes") << Damage([](QByteArray &b) { setU32(b, 4, 6); });
    QTest::newRow("parent after the node") << Damage([](QByteArray &b) { setU32(b, nodeField(1, 0), 3); });
    QTest::newRow("node its own parent") << Damage([](QByteArray &b) { setU32(b, nodeField(1, 0), 1); });
    QTest::newRow("parent below none") << Damage([](QByteArray &b) { setU32(b, nodeField(1, 0), std::uint32_t(-2)); });
    QTest::newRow("row it does not hold") << Damage([](QByteArray &b) { setU32(b, nodeField(3, 1), 0); });
    QTest::newRow("row past its siblings") << Damage([](QByteArray &b) { setU32(b, nodeField(4, 1), 9); });
    QTest::newRow("text past the end") << Damage([](QByteArray &b) { setU32(b, nodeField(2, 2), 0xfffffff0); });
    QTest::newRow("text size wraps") << Damage([](QByteArray &b) { setU32(b, nodeField(2, 3), 0xffffffff); });
    QTest::newRow("link past the end") << Damage([](QByteArray &b) { setU32(b, nodeField(3, 4), 4096); });
    QTest::newRow("children past the lists") << Damage([](QByteArray &b) { setU32(b, nodeField(0, 5), 4); });
    QTest::newRow("child count wraps") << Damage([](QByteArray &b) { setU32(b, nodeField(0, 6), 0xffffffff); });
    // Node 0's list made to overlap the top level: the children claim rows
    // their lists no longer give them.
    QTest::newRow("overlapping child lists") << Damage([](QByteArray &b) { setU32(b, nodeField(0, 5), 0); });
    QTest::newRow("a node listed twice, another never")
        << Damage([](QByteArray &b) { setU32(b, HeaderBytes + 5 * NodeBytes + 1 * 4, 0); });
}

void TestTreeImage::malformedBlocks()
{
    QFETCH(std::function<void(QByteArray &)>, damage);
    CatalogueTreeModel tree;
    fill(tree);
    QByteArray block = frozenBlock(tree);
    QVERIFY(TreeImage::isValid(block));
    damage(block);
    QVERIFY(!TreeImage::isValid(block));
}

QTEST_GUILESS_MAIN(TestTreeImage)
#include "tst_treeimage.moc"
