#include "data/Folding.h"

namespace kelvane {

QString foldAccentsAndCase(const QString &text)
{
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return text.toLower();
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (!c.isMark())
            kept.append(c);
    return kept.toCaseFolded();
}

} // namespace kelvane
