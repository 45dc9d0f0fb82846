// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogues/DocumentCaption.h"

#include "catalogues/ShownDocuments.h"
#include "catalogues/TreeSink.h"
#include "data/AppendBytes.h"
#include "data/Dataset.h"

using namespace Qt::StringLiterals;

namespace kelvane {

void documentCaption(QByteArray &caption, const Dataset &document, int title, int complement, QByteArrayView link)
{
    caption.resize(0);
    document.appendUtf8(title, caption);
    document.appendUtf8(complement, caption);
    if (!link.isEmpty()) {
        appendBytes(caption, " ***** [ ");
        appendBytes(caption, link);
        appendBytes(caption, " ] *****");
    }
}

DocumentNodes::DocumentNodes(const Dataset &documents)
    : m_documents(documents), m_title(documents.requireField(u"IntituléDoc"_s)),
      m_complement(documents.requireField(u"ComplIntituleDoc"_s)), m_link(documents.requireField(u"LienDoc"_s))
{
}

TreeNode DocumentNodes::append(TreeSink &tree, TreeNode parent, ShownDocuments &shown)
{
    if (const TreeNode first = shown.firstNode(m_documents); first != NoNode)
        return tree.appendLike(parent, first);
    m_linkText.resize(0);
    m_documents.appendUtf8(m_link, m_linkText);
    documentCaption(m_caption, m_documents, m_title, m_complement, m_linkText);
    const TreeNode node = tree.appendUtf8(parent, m_caption, m_linkText);
    shown.remember(m_documents, node);
    return node;
}

} // namespace kelvane
