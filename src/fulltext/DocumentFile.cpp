// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/DocumentFile.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace kelvane::fulltext {

QString documentFileOf(const QString &link)
{
    if (link.isEmpty() || link.contains(QChar(0)))
        return {};
    QString path = link;
    path.replace(u'\\', u'/');
    // "/x", "C:x", "//server/x": not inside doc; "x/" names no file.
    if (path.startsWith(u'/') || path.endsWith(u'/') || (path.size() >= 2 && path.at(1) == u':'))
        return {};
    QStringList kept;
    for (const QString &part : path.split(u'/')) {
        if (part.isEmpty() || part == u"."_s)
            continue;
        if (part == u".."_s)
            return {};
        kept.append(part);
    }
    if (kept.isEmpty())
        return {};
    return u"doc/"_s + kept.join(u'/') + u".pdf"_s;
}

} // namespace kelvane::fulltext
