// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/TreeOutput.h"

#include "catalogues/CatalogueTreeModel.h"
#include "query/ProcessEnd.h"

#include <cerrno>
#include <climits>
#include <vector>

#include <sys/uio.h>
#include <unistd.h>

namespace kelvane {
namespace {

// Hands the gathered pieces to the file in one call per batch, straight
// from where the captions lie: a large catalogue is tens of megabytes.
class Gather {
public:
    explicit Gather(int fd) : m_fd(fd) { m_pieces.reserve(Batch); }

    void add(const char *data, std::size_t size)
    {
        if (size == 0)
            return;
        m_pieces.push_back({const_cast<char *>(data), size});
        if (m_pieces.size() == Batch)
            flush();
    }
    void flush()
    {
        iovec *next = m_pieces.data();
        int left = int(m_pieces.size());
        while (left > 0 && m_ok) {
            const ssize_t done = ::writev(m_fd, next, left);
            if (done < 0) {
                m_ok = errno == EINTR;
                if (!m_ok)
                    noteOutputError(errno);
                continue;
            }
            // Skip what was written, part of a piece included.
            std::size_t rest = std::size_t(done);
            while (left > 0 && rest >= next->iov_len) {
                rest -= next->iov_len;
                ++next;
                --left;
            }
            if (left > 0) {
                next->iov_base = static_cast<char *>(next->iov_base) + rest;
                next->iov_len -= rest;
            }
        }
        m_pieces.clear();
    }
    // Whether everything so far reached the file.
    bool ok() const { return m_ok; }

private:
    static constexpr std::size_t Batch = IOV_MAX;
    int m_fd;
    bool m_ok = true;
    std::vector<iovec> m_pieces;
};

} // namespace

bool writeOutline(const QString &heading, const CatalogueTreeModel &tree, std::FILE *out)
{
    if (std::fflush(out) != 0)
        return false;
    static const QByteArray spaces(4096, ' ');
    const QByteArray head = "== " + heading.toUtf8() + '\n';
    Gather gather(fileno(out));
    gather.add(head.constData(), std::size_t(head.size()));
    // The same depth-first walk as CatalogueTreeModel::outline().
    std::vector<std::pair<TreeNode, int>> stack;
    const std::span<const TreeNode> top = tree.children(NoNode);
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        stack.emplace_back(*it, 0);
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        for (std::size_t indent = std::size_t(depth) * 2; indent > 0;) {
            const std::size_t piece = std::min(indent, std::size_t(spaces.size()));
            gather.add(spaces.constData(), piece);
            indent -= piece;
        }
        const QByteArrayView text = tree.textUtf8(node);
        gather.add(text.data(), std::size_t(text.size()));
        gather.add("\n", 1);
        const std::span<const TreeNode> kids = tree.children(node);
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.emplace_back(*it, depth + 1);
    }
    gather.flush();
    return gather.ok();
}

} // namespace kelvane
