#include "TreeRecord.h"

#include <cstring>
#include <vector>

namespace kelvane {
namespace {

struct NodeRecord {
    std::int32_t parent;
    std::uint32_t textBytes;
    std::uint32_t linkBytes;
};

template <typename T>
void appendRaw(QByteArray &out, const T &value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

} // namespace

void TreeRecorder::clear()
{
    m_target->clear();
    m_nodes.clear();
    m_texts.clear();
    m_count = 0;
    m_index.clear();
}

TreeNode TreeRecorder::append(TreeNode parent, const QString &text, const QString &link)
{
    const QByteArray textUtf8 = text.toUtf8(), linkUtf8 = link.toUtf8();
    const TreeNode node = m_target->appendUtf8(parent, textUtf8, linkUtf8);
    const auto found = m_index.find(parent);
    appendRaw(m_nodes, NodeRecord{parent == NoNode || found == m_index.end() ? -1 : found->second,
                                  std::uint32_t(textUtf8.size()), std::uint32_t(linkUtf8.size())});
    m_texts += textUtf8;
    m_texts += linkUtf8;
    m_index[node] = std::int32_t(m_count++);
    return node;
}

QByteArray TreeRecorder::record() const
{
    QByteArray out;
    out.reserve(qsizetype(sizeof m_count) + m_nodes.size() + m_texts.size());
    appendRaw(out, m_count);
    return out + m_nodes + m_texts;
}

bool isValidTreeRecord(QByteArrayView record)
{
    std::uint32_t count = 0;
    if (std::size_t(record.size()) < sizeof count)
        return false;
    std::memcpy(&count, record.data(), sizeof count);
    const std::size_t available = std::size_t(record.size()) - sizeof count;
    if (count > available / sizeof(NodeRecord))
        return false;
    std::size_t texts = available - count * sizeof(NodeRecord);
    const char *p = record.data() + sizeof count;
    for (std::uint32_t i = 0; i < count; ++i, p += sizeof(NodeRecord)) {
        NodeRecord n;
        std::memcpy(&n, p, sizeof n);
        if (n.parent < -1 || n.parent >= std::int32_t(i) || n.textBytes > texts || n.linkBytes > texts - n.textBytes)
            return false;
        texts -= std::size_t(n.textBytes) + n.linkBytes;
    }
    return texts == 0;
}

void replayTreeRecord(QByteArrayView record, TreeSink &tree)
{
    std::uint32_t count = 0;
    std::memcpy(&count, record.data(), sizeof count);
    const char *nodes = record.data() + sizeof count;
    const char *text = nodes + std::size_t(count) * sizeof(NodeRecord);
    std::vector<TreeNode> created(count);
    tree.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        NodeRecord n;
        std::memcpy(&n, nodes + std::size_t(i) * sizeof n, sizeof n);
        const QByteArrayView caption(text, qsizetype(n.textBytes));
        text += n.textBytes;
        const QByteArrayView link(text, qsizetype(n.linkBytes));
        text += n.linkBytes;
        created[i] = tree.appendUtf8(n.parent < 0 ? NoNode : created[std::size_t(n.parent)], caption, link);
    }
}

} // namespace kelvane
