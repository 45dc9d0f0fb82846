#include "TreeOutput.h"

#include "CatalogueTreeModel.h"

#include <vector>

namespace kelvane {

void writeOutline(const QString &heading, const CatalogueTreeModel &tree, std::FILE *out)
{
    const QByteArray head = "== " + heading.toUtf8() + '\n';
    std::fwrite(head.constData(), 1, std::size_t(head.size()), out);
    // The same depth-first walk as CatalogueTreeModel::outline(), one line at a time.
    std::vector<std::pair<TreeNode, int>> stack;
    const auto &top = tree.children(NoNode);
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        stack.emplace_back(*it, 0);
    QByteArray line;
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        line.fill(' ', depth * 2);
        line += tree.textUtf8(node);
        line += '\n';
        std::fwrite(line.constData(), 1, std::size_t(line.size()), out);
        const auto &kids = tree.children(node);
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.emplace_back(*it, depth + 1);
    }
}

} // namespace kelvane
