// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/TreeNode.h"

#include <QByteArray>
#include <QByteArrayView>

namespace kelvane {

class Dataset;
class ShownDocuments;
class TreeSink;

// The text of a document node in every catalogue tree: title and complement,
// then " ***** [ " link " ] *****" when the document has a link. Written in
// UTF-8 into caption, whose storage serves again for the next document; link
// is the document's link as read from the same record.
void documentCaption(QByteArray &caption, const Dataset &document, int title, int complement, QByteArrayView link);

// Appends the current record of a document list under a node of a tree
// being built. A document the tree shows already takes the caption and
// link of its first node; otherwise they are made, once.
class DocumentNodes {
public:
    explicit DocumentNodes(const Dataset &documents);
    TreeNode append(TreeSink &tree, TreeNode parent, ShownDocuments &shown);

private:
    const Dataset &m_documents;
    int m_title = 0, m_complement = 0, m_link = 0;
    QByteArray m_caption, m_linkText; // UTF-8, their storage serving every document
};

} // namespace kelvane
