// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/PageAnswer.h"

#include "fulltext/pdfpage/PdfPageProtocol.h"

#include <cmath>

namespace kelvane {

namespace p = pdfpage;

namespace {

bool takeLine(const QByteArray &answer, qsizetype &pos, QByteArray &line)
{
    const qsizetype end = answer.indexOf('\n', pos);
    if (end < 0)
        return false;
    line = answer.mid(pos, end - pos);
    pos = end + 1;
    return true;
}

bool readPoints(const QByteArray &text, double *value)
{
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && std::isfinite(*value) && std::abs(*value) <= 2 * p::kMaxPagePoints;
}

PageAnswer brokenAnswer()
{
    PageAnswer answer;
    answer.broken = true;
    return answer;
}

} // namespace

PageAnswer PageAnswer::parse(const QByteArray &bytes)
{
    qsizetype pos = 0;
    QByteArray line;
    const QByteArray magic = QByteArray(p::kMagic) + ' ';
    if (!takeLine(bytes, pos, line) || !line.startsWith(magic))
        return brokenAnswer();
    const QList<QByteArray> head = line.mid(magic.size()).split(' ');
    if (head.value(0) == p::kErr) {
        PageAnswer answer;
        answer.error = QString::fromUtf8(line.mid(magic.size() + qsizetype(sizeof p::kErr))).trimmed();
        if (answer.error.isEmpty())
            answer.broken = true;
        return answer;
    }
    if (head.size() != 6 || head.at(0) != p::kOk)
        return brokenAnswer();
    PageAnswer answer;
    bool ok = true;
    answer.pageCount = head.at(1).toInt(&ok);
    answer.page = ok ? head.at(2).toInt(&ok) : 0;
    double width = 0, height = 0;
    ok = ok && readPoints(head.at(3), &width) && readPoints(head.at(4), &height);
    const int count = ok ? head.at(5).toInt(&ok) : 0;
    if (!ok || answer.pageCount <= 0 || answer.pageCount > p::kMaxPages || answer.page < 1
        || answer.page > answer.pageCount || width <= 0 || height <= 0 || count < 0 || count > p::kMaxMarks)
        return brokenAnswer();
    answer.points = QSizeF(width, height);
    answer.marks.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (!takeLine(bytes, pos, line))
            return brokenAnswer();
        const QList<QByteArray> numbers = line.split(' ');
        if (numbers.size() != 5)
            return brokenAnswer();
        const int page = numbers.at(0).toInt(&ok);
        double v[4];
        for (int j = 0; j < 4 && ok; ++j)
            ok = readPoints(numbers.at(j + 1), &v[j]);
        if (!ok || page < 1 || page > answer.pageCount)
            return brokenAnswer();
        answer.marks.append({page, QRectF(v[0], v[1], v[2], v[3])});
    }
    if (!takeLine(bytes, pos, line))
        return brokenAnswer();
    const qsizetype size = line.toLongLong(&ok);
    if (!ok || size <= 0 || size != bytes.size() - pos)
        return brokenAnswer();
    // A PNG of our own child, read with Qt's decoder; its size is checked too.
    if (!answer.image.loadFromData(QByteArrayView(bytes).sliced(pos), "PNG")
        || answer.image.width() > p::kMaxImageSide || answer.image.height() > p::kMaxImageSide)
        return brokenAnswer();
    return answer;
}

} // namespace kelvane
