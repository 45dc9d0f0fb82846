#include "TreeOutput.h"

#include "CatalogueTreeModel.h"

#include <vector>

namespace kelvane {

void writeOutline(const QString &heading, const CatalogueTreeModel &tree, std::FILE *out)
{
    constexpr qsizetype Flush = qsizetype(1) << 20; // a large tree is written in big blocks
    QByteArray buffer;
    buffer.reserve(2 * Flush);
    buffer += "== " + heading.toUtf8() + '\n';
    // The same depth-first walk as CatalogueTreeModel::outline(), straight from the UTF-8 captions.
    std::vector<std::pair<TreeNode, int>> stack;
    const std::span<const TreeNode> top = tree.children(NoNode);
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        stack.emplace_back(*it, 0);
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        buffer.append(qsizetype(depth) * 2, ' ');
        buffer.append(tree.textUtf8(node));
        buffer.append('\n');
        if (buffer.size() >= Flush) {
            std::fwrite(buffer.constData(), 1, std::size_t(buffer.size()), out);
            buffer.resize(0);
        }
        const std::span<const TreeNode> kids = tree.children(node);
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.emplace_back(*it, depth + 1);
    }
    std::fwrite(buffer.constData(), 1, std::size_t(buffer.size()), out);
}

} // namespace kelvane
