// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/SnapshotComparison.h"

#include <QHash>
#include <QStringList>

#include <vector>

using namespace Qt::StringLiterals;

namespace kelvane::library {

QString changeLabel(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::Added:
        return u"nouveau"_s;
    case ChangeKind::Withdrawn:
        return u"retiré"_s;
    case ChangeKind::Revised:
        return u"révisé"_s;
    case ChangeKind::NewPdf:
        return u"nouveau PDF"_s;
    }
    return {};
}

DocumentChanges compareSnapshots(const DocumentStates &before, const DocumentStates &after)
{
    QHash<QString, qsizetype> earlier;
    earlier.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        // A repeated code: its first row stands for it.
        if (!earlier.contains(before[i].code))
            earlier.insert(before[i].code, i);
    }
    std::vector<bool> kept(std::size_t(before.size()), false);

    DocumentChanges changes;
    for (const DocumentState &now : after) {
        const auto found = earlier.constFind(now.code);
        if (found == earlier.constEnd()) {
            changes.append({now, ChangeKind::Added});
            continue;
        }
        kept[std::size_t(*found)] = true;
        const DocumentState &was = before[*found];
        if (was.year != now.year || was.version != now.version)
            changes.append({now, ChangeKind::Revised});
        else if (was.pdf != now.pdf)
            changes.append({now, ChangeKind::NewPdf});
    }
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!kept[std::size_t(i)] && earlier.value(before[i].code) == i)
            changes.append({before[i], ChangeKind::Withdrawn});
    }
    return changes;
}

ChangeCounts countChanges(const DocumentChanges &changes)
{
    ChangeCounts counts;
    for (const DocumentChange &change : changes) {
        switch (change.kind) {
        case ChangeKind::Added:
            ++counts.added;
            break;
        case ChangeKind::Withdrawn:
            ++counts.withdrawn;
            break;
        case ChangeKind::Revised:
            ++counts.revised;
            break;
        case ChangeKind::NewPdf:
            ++counts.newPdf;
            break;
        }
    }
    return counts;
}

QString changeSummary(const ChangeCounts &counts)
{
    QStringList parts;
    auto add = [&parts](int n, const QString &one, const QString &many) {
        if (n > 0)
            parts << u"%1 %2"_s.arg(n).arg(n == 1 ? one : many);
    };
    add(counts.added, u"nouveau"_s, u"nouveaux"_s);
    add(counts.withdrawn, u"retiré"_s, u"retirés"_s);
    add(counts.revised, u"révisé"_s, u"révisés"_s);
    add(counts.newPdf, u"nouveau PDF"_s, u"nouveaux PDF"_s);
    return parts.join(u", "_s);
}

} // namespace kelvane::library
