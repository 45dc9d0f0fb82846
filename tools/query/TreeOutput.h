#pragma once

#include <QString>

#include <cstdio>

namespace kelvane {

class CatalogueTreeModel;

// Writes "== heading" then the tree's outline (two spaces of indent per
// level) in UTF-8, node by node, without building the whole text first.
void writeOutline(const QString &heading, const CatalogueTreeModel &tree, std::FILE *out);

} // namespace kelvane
