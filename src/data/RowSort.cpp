// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/RowSort.h"

#include <algorithm>
#include <unordered_map>

namespace kelvane {

QString dictionaryKey(const QString &text)
{
    bool plain = true;
    for (QChar c : text)
        plain = plain && c.unicode() < 0x80;
    if (plain)
        return text.toCaseFolded();
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString key;
    key.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (!c.isMark())
            key.append(c);
    }
    return key.toCaseFolded();
}

namespace {

// Rank of every distinct text of the rows, in dictionary order (0 = null).
std::unordered_map<std::uint32_t, std::uint32_t> textRanks(const Snapshot &snapshot,
                                                          const std::vector<std::uint32_t> &rows,
                                                          int column, bool dictionary)
{
    std::vector<std::uint32_t> ids;
    ids.reserve(rows.size());
    for (std::uint32_t row : rows)
        ids.push_back(snapshot.textId(int(row), column));
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    struct Entry {
        QString key;
        QString text;
        std::uint32_t id;
    };
    std::vector<Entry> entries;
    entries.reserve(ids.size());
    for (std::uint32_t id : ids) {
        if (id == StringPool::NullId)
            continue;
        const QString text = snapshot.pool().at(id);
        entries.push_back({dictionary ? dictionaryKey(text) : text, text, id});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (const int c = QString::compare(a.key, b.key); c != 0)
            return c < 0;
        return QString::compare(a.text, b.text) < 0;
    });
    std::unordered_map<std::uint32_t, std::uint32_t> ranks;
    ranks.reserve(entries.size() + 1);
    ranks.emplace(StringPool::NullId, 0);
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i == 0 || entries[i].key != entries[i - 1].key || entries[i].text != entries[i - 1].text)
            ++rank;
        ranks.emplace(entries[i].id, rank);
    }
    return ranks;
}

} // namespace

void sortRows(const Snapshot &snapshot, std::vector<std::uint32_t> &rows, int column, bool descending)
{
    // One 64-bit key per row, then a stable sort on it.
    std::vector<std::pair<qint64, std::uint32_t>> keyed;
    keyed.reserve(rows.size());
    const FieldKind kind = snapshot.kind(column);
    if (kind == FieldKind::Text || kind == FieldKind::DateTime) {
        // Stored dates are ISO texts: their plain order is their time order.
        const auto ranks = textRanks(snapshot, rows, column, kind == FieldKind::Text);
        for (std::uint32_t row : rows)
            keyed.emplace_back(qint64(ranks.at(snapshot.textId(int(row), column))), row);
    } else {
        for (std::uint32_t row : rows) {
            const int r = int(row);
            qint64 key = std::numeric_limits<qint64>::min(); // null first
            if (!snapshot.isNull(r, column))
                key = kind == FieldKind::Integer ? snapshot.integer(r, column) : qint64(snapshot.boolean(r, column));
            keyed.emplace_back(key, row);
        }
    }
    if (descending)
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    else
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = keyed[i].second;
}

} // namespace kelvane
