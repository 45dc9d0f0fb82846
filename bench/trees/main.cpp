// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue trees of a generated database in their tree views:
// building them, expanding every node, scrolling from top to bottom.
//
//   kelvane-bench-trees [documents]   (default 100000; runs offscreen)
#include "catalogues/CatalogueBuilder.h"
#include "catalogues/CatalogueTreeModel.h"
#include "data/DataModule.h"
#include "Generated.h"
#include "ReferentielSchema.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

double msSince(const QElapsedTimer &timer)
{
    // Milliseconds since the timer's last start, with fractions.
    return double(timer.nsecsElapsed()) / 1e6;
}

// Expands every node, then pages down to the end, painting each page.
void exercise(const char *name, CatalogueTreeModel &model)
{
    QTreeView view;
    // Uniform heights let the view place rows without asking each one's size, which matters with
    // every node expanded.
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.resize(1000, 600);
    view.show();
    QElapsedTimer timer;
    timer.start();
    view.expandAll();
    // grab paints at once, so the expand figure includes the first paint of the whole expanded
    // tree.
    view.grab();
    const double expand = msSince(timer);

    QScrollBar *bar = view.verticalScrollBar();
    double slowest = 0;
    int pages = 0;
    // The same timer restarted for the scroll total.
    timer.start();
    // Steps one page at a time; pages also caps the loop at 2000 grabs, so for a very tall tree
    // the total covers only those pages.
    for (int value = 0; value <= bar->maximum() && pages < 2000; value += bar->pageStep(), ++pages) {
        QElapsedTimer page;
        page.start();
        bar->setValue(value);
        view.grab();
        // The slowest single page: setValue plus its paint.
        slowest = std::max(slowest, msSince(page));
    }
    std::printf("%-22s %7d nodes: expand all + paint %6.0f ms; %d pages scrolled in %6.0f ms, slowest page %5.1f ms\n",
                name, model.nodeCount(), expand, pages, msSince(timer), slowest);
}

} // namespace

int main(int argc, char **argv)
{
    // Always offscreen here, overriding any platform set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi turns a non-numeric argument into 0, which is then used as the count.
    const int documents = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    QString error;
    if (!fixtures::writeReferentiel(dir.filePath(u"Referentiel.mdb"_s), fixtures::generated(documents, 42), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QDir::setCurrent(dir.path());
    TdmR module;
    module.create();
    CatalogueTreeModel niveau, phasage, fiches;
    CatalogueBuilder builder(module, &niveau, &phasage, &fiches);
    // The three catalogues are filled before any timing; only the views' work is measured.
    builder.cataloguePhasage1niv();
    builder.CatalogueNiveau1niv();
    builder.CatalogueFiches1niv();
    std::printf("== %d documents\n", documents);
    exercise("Niveau Documentaire", niveau);
    exercise("Phasage", phasage);
    exercise("Fiches", fiches);
    return 0;
}
