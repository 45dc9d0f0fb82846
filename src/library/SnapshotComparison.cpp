// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/SnapshotComparison.h"

#include "library/CodeIndex.h"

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
    // Reached only by a value outside the four kinds; it yields an empty label.
    return {};
}

DocumentChanges compareSnapshots(const DocumentStates &before, const DocumentStates &after)
{
    // earlier.find(code) gives a row of before holding that code, or a negative value.
    const CodeIndex earlier(before);
    // kept marks each row of before that a document of after has matched.
    std::vector<bool> kept(std::size_t(before.size()), false);

    DocumentChanges changes;
    // With before A,B,C and after A,X,B,C: A matches row 0 and next becomes 1; X differs from B,
    // is looked up, not found and added; B then matches row 1 directly, and C row 2.
    qsizetype next = 0; // where the row matching the next document most likely is
    for (const DocumentState &now : after) {
        // Most documents keep their place from one version to the next:
        // the table is asked only where the two lists part.
        const qsizetype found = next < before.size() && before[next].code == now.code && !kept[std::size_t(next)]
            ? next
            : earlier.find(now.code);
        if (found < 0) {
            changes.append({now, ChangeKind::Added});
            continue;
        }
        next = found + 1;
        kept[std::size_t(found)] = true;
        const DocumentState &was = before[found];
        // Revised wins over NewPdf: a changed year or version hides a PDF change; title, reference
        // and link are not compared.
        if (was.year != now.year || was.version != now.version)
            changes.append({now, ChangeKind::Revised});
        else if (was.pdf != now.pdf)
            changes.append({now, ChangeKind::NewPdf});
    }
    for (qsizetype i = 0; i < before.size(); ++i) {
        // With a code repeated in before, only the row the index returns can be reported
        // withdrawn, so that code is told once.
        if (!kept[std::size_t(i)] && earlier.find(before[i].code) == i)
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
    // Zero counts add nothing and 1 takes the singular: counts of 2, 0, 1, 0 give "2 nouveaux, 1
    // révisé"; all zero gives an empty string.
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
