#include "TreeOutput.h"

#include "CatalogueTreeModel.h"

#include <cstring>
#include <vector>

namespace kelvane {

void writeOutline(const QString &heading, const CatalogueTreeModel &tree, std::FILE *out)
{
    // Lines are gathered in one block and written a megabyte at a time: a
    // large catalogue is tens of megabytes.
    constexpr std::size_t Flush = std::size_t(1) << 20;
    std::vector<char> buffer;
    buffer.reserve(2 * Flush);
    auto put = [&](const char *bytes, std::size_t size) { buffer.insert(buffer.end(), bytes, bytes + size); };
    const QByteArray head = "== " + heading.toUtf8() + '\n';
    put(head.constData(), std::size_t(head.size()));
    // The same depth-first walk as CatalogueTreeModel::outline(), straight from the UTF-8 captions.
    std::vector<std::pair<TreeNode, int>> stack;
    const std::span<const TreeNode> top = tree.children(NoNode);
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        stack.emplace_back(*it, 0);
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        const QByteArrayView text = tree.textUtf8(node);
        buffer.resize(buffer.size() + std::size_t(depth) * 2, ' ');
        put(text.data(), std::size_t(text.size()));
        buffer.push_back('\n');
        if (buffer.size() >= Flush) {
            std::fwrite(buffer.data(), 1, buffer.size(), out);
            buffer.clear();
        }
        const std::span<const TreeNode> kids = tree.children(node);
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.emplace_back(*it, depth + 1);
    }
    std::fwrite(buffer.data(), 1, buffer.size(), out);
}

} // namespace kelvane
