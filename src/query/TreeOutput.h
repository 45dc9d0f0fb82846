// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdio>

namespace kelvane {

class CatalogueTreeModel;

// Writes "== heading" then the tree's outline (two spaces of indent per
// level) in UTF-8, straight from the tree's captions, without building the
// whole text first; false when the output could not take it all.
bool writeOutline(const QString &heading, const CatalogueTreeModel &tree, std::FILE *out);

} // namespace kelvane
