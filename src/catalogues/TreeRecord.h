#pragma once

#include "TreeSink.h"

#include <QByteArray>
#include <QByteArrayView>

#include <unordered_map>

namespace kelvane {

// Keeps what a builder appends to a tree, in order, as one block of bytes
// that can be stored and replayed into another tree on a later start:
//   count, then per node: parent (index of an earlier node, or -1), text
//   bytes, link bytes (32-bit each), then the UTF-8 texts and links.
class TreeRecorder : public TreeSink {
public:
    explicit TreeRecorder(TreeSink *target) : m_target(target) {}

    void clear() override;
    TreeNode append(TreeNode parent, const QString &text, const QString &link = {}) override;

    QByteArray record() const;

private:
    TreeSink *m_target;
    QByteArray m_nodes;
    QByteArray m_texts;
    std::uint32_t m_count = 0;
    std::unordered_map<TreeNode, std::int32_t> m_index; // target's node -> record index
};

// Whether a stored block is well formed: every size within the block, every
// parent an earlier node. A block from outside is checked before replaying.
bool isValidTreeRecord(QByteArrayView record);
// Appends the recorded nodes to the tree, in the recorded order. The record
// must be valid.
void replayTreeRecord(QByteArrayView record, TreeSink &tree);

} // namespace kelvane
