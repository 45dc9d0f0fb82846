// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogues/CatalogueBuilder.h"

#include "catalogues/BuildingParts.h"

namespace kelvane {

CatalogueBuilder::CatalogueBuilder(TdmR &module, CatalogueTreeModel *niveau, CatalogueTreeModel *phasage,
                                   CatalogueTreeModel *fiches)
    : m_module(module), m_treeNiveau(niveau), m_treePhasage(phasage), m_treeFiches(fiches),
      m_nodes(buildingParts().size(), NoNode)
{
}

} // namespace kelvane
