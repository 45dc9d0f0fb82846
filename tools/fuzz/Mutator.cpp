// SPDX-License-Identifier: GPL-3.0-or-later
#include "Mutator.h"

using namespace Qt::StringLiterals;

namespace kelvane::fuzz {

namespace {

constexpr qsizetype kPage = 4096;

// Pages whose first byte says what they hold: 0x01 data, 0x02 table
// definition, 0x03/0x04 index, 0x05 usage map. Damage there reaches the
// most code in the reader.
qsizetype structuredPage(const QByteArray &bytes, QRandomGenerator &random)
{
    const qsizetype pages = bytes.size() / kPage;
    for (int attempt = 0; attempt < 32; ++attempt) {
        const qsizetype page = 1 + random.bounded(qMax<qsizetype>(1, pages - 1));
        const char type = bytes.at(qMin(page * kPage, bytes.size() - 1));
        if (type >= 1 && type <= 5)
            return page;
    }
    return random.bounded(qMax<qsizetype>(1, pages));
}

void flipBytes(QByteArray &bytes, qsizetype from, qsizetype length, int count, QRandomGenerator &random)
{
    if (length <= 0)
        return;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = from + random.bounded(length);
        switch (random.bounded(4)) {
        case 0:
            bytes[at] = char(bytes.at(at) ^ (1 << random.bounded(8)));
            break;
        case 1:
            bytes[at] = char(random.bounded(256));
            break;
        case 2:
            bytes[at] = 0;
            break;
        default:
            bytes[at] = char(0xFF);
            break;
        }
    }
}

} // namespace

Mutation mutate(const QByteArray &original, quint64 seed)
{
    QRandomGenerator random(seed);
    Mutation m{original, {}};
    const qsizetype pages = original.size() / kPage;
    switch (random.bounded(6)) {
    case 0: { // truncation at a page boundary
        const qsizetype keep = random.bounded(qMax<qsizetype>(1, pages));
        m.bytes.truncate(keep * kPage);
        m.description = u"truncated to %1 pages"_s.arg(keep);
        break;
    }
    case 1: { // truncation anywhere
        const qsizetype keep = random.bounded(qMax<qsizetype>(1, original.size()));
        m.bytes.truncate(keep);
        m.description = u"truncated to %1 bytes"_s.arg(keep);
        break;
    }
    case 2: { // a few bytes anywhere
        const int count = 1 + random.bounded(8);
        flipBytes(m.bytes, kPage, m.bytes.size() - kPage, count, random);
        m.description = u"%1 bytes changed anywhere"_s.arg(count);
        break;
    }
    case 3: { // bytes in the head of a structured page (counts, pointers, descriptors)
        const qsizetype page = structuredPage(m.bytes, random);
        const int count = 1 + random.bounded(4);
        flipBytes(m.bytes, page * kPage, qMin<qsizetype>(256, m.bytes.size() - page * kPage), count, random);
        m.description = u"%1 bytes changed in the head of page %2"_s.arg(count).arg(page);
        break;
    }
    case 4: { // bytes anywhere in a structured page
        const qsizetype page = structuredPage(m.bytes, random);
        const int count = 1 + random.bounded(16);
        flipBytes(m.bytes, page * kPage, qMin<qsizetype>(kPage, m.bytes.size() - page * kPage), count, random);
        m.description = u"%1 bytes changed in page %2"_s.arg(count).arg(page);
        break;
    }
    default: { // both: changed bytes and a shorter file
        const qsizetype page = structuredPage(m.bytes, random);
        flipBytes(m.bytes, page * kPage, qMin<qsizetype>(kPage, m.bytes.size() - page * kPage), 4, random);
        const qsizetype keep = (pages / 2 + random.bounded(qMax<qsizetype>(1, pages / 2))) * kPage;
        m.bytes.truncate(keep);
        m.description = u"4 bytes changed in page %1, truncated to %2 bytes"_s.arg(page).arg(keep);
        break;
    }
    }
    return m;
}

} // namespace kelvane::fuzz
