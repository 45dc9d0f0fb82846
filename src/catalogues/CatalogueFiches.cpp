#include "dmref.h"

#include "TreeSink.h"

namespace kelvane {

// Every data sheet, classified by building part only: the categories form
// the top level of the tree.
void TdmR::CatalogueFiches1niv()
{
    m_treeFiches->clear();
    InsertNiveau(Ftprincipe, NoNode, m_treeFiches);
}

} // namespace kelvane
