// SPDX-License-Identifier: GPL-3.0-or-later
// What a catalogue builder fills: the recorder lays its nodes out as the
// same block the model itself freezes into, children appended to earlier
// parents in any order included, and its target then shows that tree.
#include "catalogues/CatalogueTreeModel.h"
#include "catalogues/TreeImage.h"
#include "catalogues/TreeRecord.h"

#include <QSignalSpy>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// One append: under the node made by step `parent` (-1: top level), a new
// caption and link, or (like >= 0) those of the node made by step `like`.
struct Step {
    int parent;
    QString text;
    QString link = {};
    int like = -1;
    bool operator==(const Step &) const = default;
};
using Steps = QList<Step>;

void apply(TreeSink &tree, const Steps &steps)
{
    std::vector<TreeNode> made;
    for (const Step &s : steps) {
        const TreeNode parent = s.parent < 0 ? NoNode : made[std::size_t(s.parent)];
        made.push_back(s.like >= 0 ? tree.appendLike(parent, made[std::size_t(s.like)])
                                   : tree.append(parent, s.text, s.link));
    }
}

QByteArray joined(const QList<QByteArray> &parts)
{
    QByteArray block;
    for (const QByteArray &part : parts)
        block += part;
    return block;
}

// Every node's caption and link, depth first.
QStringList walk(const CatalogueTreeModel &tree, TreeNode node = NoNode, int depth = 0)
{
    QStringList lines;
    for (const TreeNode child : tree.children(node)) {
        lines << QString(depth, u'.') + tree.text(child) + u'|' + tree.link(child);
        lines += walk(tree, child, depth + 1);
    }
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(Steps)

class TestTreeRecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameBlockAsTheModel_data();
    void sameBlockAsTheModel();
    void clearedRecorderStartsAgain();
};

void TestTreeRecord::sameBlockAsTheModel_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::newRow("empty") << Steps{};
    QTest::newRow("top level only") << Steps{{-1, u"Sol"_s}, {-1, u"Infrastructure"_s}, {-1, u"Étanchéité"_s}};
    QTest::newRow("deep") << Steps{{-1, u"Phase"_s}, {0, u"Type"_s}, {1, u"Détail"_s}, {2, u"Sol"_s},
                                   {3, u"Doc ***** [ a.pdf ] *****"_s, u"a.pdf"_s}};
    // Categories made as documents need them: children of earlier nodes
    // arrive between those of later ones.
    QTest::newRow("interleaved") << Steps{{-1, u"Infrastructure"_s},
                                          {-1, u"Superstructure"_s},
                                          {0, u"Fondation"_s},
                                          {1, u"Béton armé"_s},
                                          {2, u"D1 ***** [ d1 ] *****"_s, u"d1"_s},
                                          {0, u"Dallage"_s},
                                          {3, u"D2 ***** [ d2 ] *****"_s, u"d2"_s},
                                          {-1, u"Autres ouvrages"_s},
                                          {2, u"D3"_s},
                                          {5, u"D4 ***** [ d4 ] *****"_s, u"d4"_s}};
    QTest::newRow("document shown again") << Steps{{-1, u"Conception"_s},
                                                   {-1, u"Réalisation"_s},
                                                   {0, u"D1 ***** [ d1 ] *****"_s, u"d1"_s},
                                                   {1, {}, {}, 2},
                                                   {0, u"D2"_s},
                                                   {1, {}, {}, 4},
                                                   {1, {}, {}, 2}};
}

void TestTreeRecord::sameBlockAsTheModel()
{
    QFETCH(Steps, steps);
    CatalogueTreeModel direct;
    apply(direct, steps);
    const QByteArray expected = joined(direct.freeze());

    CatalogueTreeModel target;
    QSignalSpy resets(&target, &QAbstractItemModel::modelReset);
    TreeRecorder recorder(&target);
    recorder.clear();
    apply(recorder, steps);
    QCOMPARE(target.nodeCount(), 0); // nothing shown before the tree is complete
    const QByteArray block = joined(recorder.record());
    QVERIFY(TreeImage::isValid(block));
    QCOMPARE(block, expected);

    QVERIFY(resets.count() >= 1);
    QCOMPARE(target.nodeCount(), int(steps.size()));
    QCOMPARE(walk(target), walk(direct));
    QCOMPARE(target.rowCount(), direct.rowCount());
    // What a start-up worker hands over is the tree shown.
    const FrozenTree frozen = target.frozenTree();
    QVERIFY(!frozen.isNull());
    QCOMPARE(frozen.image.nodeCount(), int(steps.size()));
}

void TestTreeRecord::clearedRecorderStartsAgain()
{
    CatalogueTreeModel target;
    TreeRecorder recorder(&target);
    apply(recorder, {{-1, u"Premier"_s}, {0, u"Enfant"_s}});
    recorder.record();
    QCOMPARE(target.nodeCount(), 2);
    recorder.clear();
    QCOMPARE(target.nodeCount(), 0);
    apply(recorder, {{-1, u"Second"_s}});
    const QByteArray block = joined(recorder.record());
    QVERIFY(TreeImage::isValid(block));
    QCOMPARE(walk(target), QStringList{u"Second|"_s});
}

QTEST_GUILESS_MAIN(TestTreeRecord)
#include "tst_treerecord.moc"
