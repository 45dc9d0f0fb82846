// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogues/CatalogueTreeModel.h"

#include <QString>

#include <array>
#include <atomic>

namespace kelvane {

class TdmR;

// What the long work of a start gives the window.
struct StartupOutcome {
    QString moduleError; // the data module could not be created: no tree was built
    QString treeError;   // a builder failed: the trees before it are kept
    // Niveau, phasage, fiches; a tree not built is null.
    std::array<FrozenTree, 3> trees;
};

// The long work of a start, run by a Worker (the module lent to it) while
// the window's thread shows the terms dialog: the data module created on
// the database file unless fileName is empty (it was created already), then
// the three catalogue trees built, in models of the work's own that the
// window's models then show. stop is looked at between the steps.
StartupOutcome prepareStartup(TdmR &module, const QString &fileName, const std::atomic_bool &stop);

} // namespace kelvane
