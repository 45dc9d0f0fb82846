// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue trees' filter keeps the captions the quick search's word
// rule finds: folded the same way, so "oeuvre" keeps "Mise en œuvre" there too.
#include "catalogues/CatalogueFilter.h"

#include <QStandardItemModel>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

// The captions of model as "parent/child" paths, depth first.
QStringList paths(const QAbstractItemModel &model, const QModelIndex &parent = {}, const QString &prefix = {})
{
    QStringList out;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const QString path = prefix + index.data().toString();
        out << path;
        out << paths(model, index, path + u'/');
    }
    return out;
}

} // namespace

class TestCatalogueFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keeps_data();
    void keeps();
};

void TestCatalogueFilter::keeps_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("kept");

    const QString masonry = u"Maçonnerie"_s;
    const QString bricks = masonry + u"/Mise en œuvre des briques"_s;
    const QString factors = masonry + u"/Coeﬃcients de sécurité"_s;
    const QString timber = u"Charpente"_s;
    const QString joints = timber + u"/Assemblages ŒIL-DE-BŒUF"_s;
    QTest::newRow("nothing typed keeps all") << QString() << QStringList{masonry, bricks, factors, timber, joints};
    QTest::newRow("oe for œ") << u"oeuvre"_s << QStringList{masonry, bricks};
    QTest::newRow("œ as written") << u"œuvre"_s << QStringList{masonry, bricks};
    QTest::newRow("oe for Œ in capitals") << u"boeuf"_s << QStringList{timber, joints};
    QTest::newRow("ligature in the caption") << u"coefficients"_s << QStringList{masonry, factors};
    QTest::newRow("accents and capitals") << u"MACONNERIE"_s << QStringList{masonry};
    QTest::newRow("every word begins a word") << u"mise oeuv briq"_s << QStringList{masonry, bricks};
    QTest::newRow("inside a word is not a beginning") << u"euvre"_s << QStringList{};
}

void TestCatalogueFilter::keeps()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, kept);
    QStandardItemModel source;
    auto *masonry = new QStandardItem(u"Maçonnerie"_s);
    masonry->appendRow(new QStandardItem(u"Mise en œuvre des briques"_s));
    masonry->appendRow(new QStandardItem(u"Coeﬃcients de sécurité"_s));
    auto *timber = new QStandardItem(u"Charpente"_s);
    timber->appendRow(new QStandardItem(u"Assemblages ŒIL-DE-BŒUF"_s));
    source.appendRow(masonry);
    source.appendRow(timber);
    CatalogueFilter filter;
    filter.setSourceModel(&source);
    filter.setFilterText(typed);
    QCOMPARE(paths(filter), kept);
}

QTEST_MAIN(TestCatalogueFilter)
#include "tst_cataloguefilter.moc"
