// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/Folding.h"

namespace kelvane {
namespace {

// Letters that neither decomposition nor case folding spells out, though
// French writes them either way ("œuvre", "oeuvre").
const char16_t *spelledOut(char16_t c)
{
    switch (c) {
    case u'œ':
    case u'Œ':
        return u"oe";
    case u'æ':
    case u'Æ':
        return u"ae";
    case u'ß':
    case u'ẞ':
        return u"ss";
    default:
        return nullptr;
    }
}

QString foldNonAscii(const QString &text)
{
    // The compatibility decomposition both replaces the compatibility forms
    // and separates the accents from their letters, in one pass.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.isMark())
            continue;
        if (const char16_t *letters = spelledOut(c.unicode()))
            kept.append(QStringView(letters));
        else
            kept.append(c);
    }
    return kept.toCaseFolded();
}

} // namespace

QString foldForMatching(const QString &text)
{
    // Most words are plain ASCII: they only need their capitals lowered, and
    // a word without any is returned shared, not copied.
    bool upper = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return foldNonAscii(text);
        upper = upper || (u >= u'A' && u <= u'Z');
    }
    if (!upper)
        return text;
    QString lowered = text;
    for (QChar &c : lowered)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return lowered;
}

} // namespace kelvane
