#include "Words.h"

namespace kelvane::fulltext {

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// Decomposes, drops the combining marks, folds case.
QString fold(const QString &word)
{
    bool ascii = true;
    for (const QChar c : word)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return word.toLower();
    const QString decomposed = word.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (!c.isMark())
            kept.append(c);
    return kept.toCaseFolded();
}

} // namespace

QStringList foldedWords(const QString &text)
{
    QStringList words;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        while (i < size && !isWordChar(text.at(i)))
            ++i;
        const qsizetype start = i;
        while (i < size && isWordChar(text.at(i)))
            ++i;
        if (i > start) {
            QString word = fold(text.mid(start, i - start));
            if (!word.isEmpty())
                words.append(std::move(word));
        }
    }
    return words;
}

QStringList queryWords(const QString &query)
{
    QStringList words = foldedWords(query);
    words.removeDuplicates();
    return words;
}

} // namespace kelvane::fulltext
