// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogues/CatalogueBuilder.h"

#include "catalogues/TreeRecord.h"
#include "data/DataModule.h"

namespace kelvane {

// Every data sheet, classified by building part only: the categories form
// the top level of the tree.
void CatalogueBuilder::CatalogueFiches1niv()
{
    if (showCachedTree(StartupCache::TreeFiches, m_treeFiches))
        return;
    TreeRecorder recorder(m_treeFiches);
    recorder.clear();
    InsertNiveau(m_module.Ftprincipe, NoNode, &recorder);
    keepBuiltTree(StartupCache::TreeFiches, recorder.record());
}

} // namespace kelvane
