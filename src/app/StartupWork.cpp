// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartupWork.h"

#include "catalogues/CatalogueBuilder.h"
#include "data/DatabaseError.h"
#include "data/DataModule.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace kelvane {

namespace {

QString failure(const std::exception &error)
{
    return u"La préparation des données a échoué : %1"_s.arg(QString::fromLocal8Bit(error.what()));
}

void buildTrees(TdmR &module, const std::atomic_bool &stop, StartupOutcome &outcome)
{
    enum { Niveau, Phasage, Fiches };
    // Built where no view watches; the window's models take the frozen trees.
    CatalogueTreeModel niveau, phasage, fiches;
    CatalogueBuilder builder(module, &niveau, &phasage, &fiches);
    try {
        builder.cataloguePhasage1niv();
        outcome.trees[Phasage] = phasage.frozenTree();
        if (stop)
            return;
        builder.CatalogueNiveau1niv();
        outcome.trees[Niveau] = niveau.frozenTree();
        if (stop)
            return;
        builder.CatalogueFiches1niv();
        outcome.trees[Fiches] = fiches.frozenTree();
    } catch (const DatabaseError &error) {
        outcome.treeError = error.text();
    } catch (const std::exception &error) {
        outcome.treeError = failure(error);
    }
}

} // namespace

StartupOutcome prepareStartup(TdmR &module, const QString &fileName, const std::atomic_bool &stop)
{
    StartupOutcome outcome;
    if (!fileName.isEmpty()) {
        try {
            module.create(fileName);
        } catch (const DatabaseError &error) {
            outcome.moduleError = error.text();
        } catch (const std::exception &error) {
            outcome.moduleError = failure(error);
        }
    }
    if (outcome.moduleError.isEmpty() && !stop)
        buildTrees(module, stop, outcome);
    return outcome;
}

} // namespace kelvane
