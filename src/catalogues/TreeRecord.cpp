// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogues/TreeRecord.h"

#include "catalogues/CatalogueTreeModel.h"

namespace kelvane {

void TreeRecorder::clear()
{
    m_target->clear();
}

TreeNode TreeRecorder::append(TreeNode parent, const QString &text, const QString &link)
{
    return m_target->append(parent, text, link);
}

TreeNode TreeRecorder::appendUtf8(TreeNode parent, QByteArrayView text, QByteArrayView link)
{
    return m_target->appendUtf8(parent, text, link);
}

TreeNode TreeRecorder::appendLike(TreeNode parent, TreeNode like)
{
    return m_target->appendLike(parent, like);
}

QList<QByteArray> TreeRecorder::record() const
{
    return m_target->freeze();
}

} // namespace kelvane
