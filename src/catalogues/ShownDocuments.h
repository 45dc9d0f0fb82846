// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/Dataset.h"
#include "data/TreeNode.h"

#include <algorithm>
#include <vector>

namespace kelvane {

// The first node of each document in a tree being built, by its row in the
// documents' rows: a document shown again takes that node's caption and
// link, with nothing to make or look up.
class ShownDocuments {
public:
    // NoNode when the current record of documents is not in the tree yet.
    TreeNode firstNode(const Dataset &documents) const
    {
        const int row = documents.sourceRow();
        return documents.sourceRows() == m_rows && row >= 0 && std::size_t(row) < m_nodes.size()
            ? m_nodes[std::size_t(row)]
            : NoNode;
    }
    void remember(const Dataset &documents, TreeNode node)
    {
        // Rows of another run: what was remembered names other documents.
        if (documents.sourceRows() != m_rows) {
            m_rows = documents.sourceRows();
            m_nodes.clear();
        }
        const auto row = std::size_t(documents.sourceRow());
        if (row >= m_nodes.size())
            m_nodes.resize(std::max(row + 1, m_nodes.size() * 2), NoNode);
        m_nodes[row] = node;
    }

private:
    const void *m_rows = nullptr;
    std::vector<TreeNode> m_nodes;
};

} // namespace kelvane
