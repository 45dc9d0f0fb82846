// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/Stems.h"

#include "data/Folding.h"

#include <libstemmer.h>

#include <memory>

namespace kelvane::fulltext {
namespace {

// Longer runs are not words (hashes, base64 left in a PDF): no stem, and no
// time spent on them.
constexpr qsizetype kMaxStemmedLength = 48;

struct StemmerDeleter {
    void operator()(sb_stemmer *stemmer) const { sb_stemmer_delete(stemmer); }
};

// A Snowball stemmer keeps state between calls: one per thread (the index is
// written in a thread of its own while the window searches).
sb_stemmer *stemmer()
{
    thread_local const std::unique_ptr<sb_stemmer, StemmerDeleter> french(sb_stemmer_new("french", "UTF_8"));
    return french.get();
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// The word as the stemmer reads it: compatibility forms replaced, "œ" and
// "æ" spelt out, lower case, accents kept.
QString stemmerInput(QStringView word)
{
    bool ascii = true;
    for (const QChar c : word)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return word.toString().toLower();
    const QString composed = word.toString().normalized(QString::NormalizationForm_KC);
    QString text;
    text.reserve(composed.size() + 2);
    for (const QChar c : composed) {
        if (c == u'œ' || c == u'Œ')
            text.append(u"oe");
        else if (c == u'æ' || c == u'Æ')
            text.append(u"ae");
        else
            text.append(c);
    }
    return text.toLower();
}

} // namespace

QString frenchStem(QStringView word)
{
    if (word.isEmpty() || word.size() > kMaxStemmedLength)
        return {};
    bool letter = false;
    for (const QChar c : word) {
        if (!isWordChar(c))
            return {};
        letter = letter || c.isLetter();
    }
    if (!letter)
        return {};
    sb_stemmer *french = stemmer();
    if (!french)
        return {};
    const QByteArray input = stemmerInput(word).toUtf8();
    const sb_symbol *stem =
        sb_stemmer_stem(french, reinterpret_cast<const sb_symbol *>(input.constData()), int(input.size()));
    if (!stem)
        return {}; // out of memory: the word is still found by its own letters
    const QString folded = foldForMatching(
        QString::fromUtf8(reinterpret_cast<const char *>(stem), qsizetype(sb_stemmer_length(french))));
    // A stem that folds into several words ("½") would not come back whole
    // from the index's tokenizer.
    for (const QChar c : folded)
        if (!isWordChar(c))
            return {};
    return folded;
}

} // namespace kelvane::fulltext
