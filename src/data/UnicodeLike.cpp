// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/UnicodeLike.h"

#include "data/Folding.h"

#include <QList>
#include <QString>

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace kelvane {
namespace {

// Case-folded UTF-32, so that letters outside the BMP count as one character.
std::u32string folded(QStringView text)
{
    std::u32string out;
    out.reserve(text.size());
    for (char32_t c : text.toUcs4())
        out.push_back(QChar::toCaseFolded(c));
    return out;
}

// The code point of the well-formed UTF-8 sequence at utf8[i] (advancing
// i), or nothing for anything QString would replace or treat apart: broken,
// overlong or surrogate sequences, and the byte order mark.
std::optional<char32_t> decoded(const unsigned char *utf8, int bytes, int &i)
{
    const unsigned char lead = utf8[i];
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > bytes)
        return std::nullopt;
    char32_t code = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if ((utf8[i + k] & 0xC0) != 0x80)
            return std::nullopt;
        code = (code << 6) | (utf8[i + k] & 0x3F);
    }
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFEFF)
        return std::nullopt;
    i += length;
    return code;
}

// Decoded here, without a QString: called for most texts a LIKE tests
// that are not plain ASCII. What it cannot decode, QString does. The
// buffer out is reused from call to call.
void foldUtf8Into(const unsigned char *utf8, int bytes, std::u32string &out)
{
    out.resize(std::size_t(bytes)); // never more code points than bytes
    char32_t *to = out.data();
    for (int i = 0; i < bytes;) {
        const unsigned char c = utf8[i];
        if (c < 0x80) {
            *to++ = (c >= 'A' && c <= 'Z') ? char32_t(c + 32) : char32_t(c);
            ++i;
        } else if (const std::optional<char32_t> code = decoded(utf8, bytes, i)) {
            *to++ = QChar::toCaseFolded(*code);
        } else {
            out = folded(QString::fromUtf8(reinterpret_cast<const char *>(utf8), bytes));
            return;
        }
    }
    out.resize(std::size_t(to - out.data()));
}

std::u32string foldedUtf8(const unsigned char *utf8, int bytes)
{
    std::u32string out;
    foldUtf8Into(utf8, bytes, out);
    return out;
}

// Plain ASCII text folded as foldedUtf8() folds it, read in place: one
// character per byte, capitals lowered. Most texts a LIKE tests are so.
class LoweredAscii {
public:
    LoweredAscii(const unsigned char *bytes, int size) : m_bytes(bytes), m_size(std::size_t(size)) {}
    std::size_t size() const { return m_size; }
    char32_t operator[](std::size_t i) const
    {
        const unsigned char c = m_bytes[i];
        return (c >= 'A' && c <= 'Z') ? char32_t(c + 32) : char32_t(c);
    }

private:
    const unsigned char *m_bytes;
    std::size_t m_size;
};

bool isAscii(const unsigned char *bytes, int size)
{
    for (int i = 0; i < size; ++i) {
        if (bytes[i] >= 0x80)
            return false;
    }
    return true;
}

// Iterative wildcard match with single back-tracking point for '%'.
template <typename Text>
bool matchFolded(const std::u32string &p, const Text &t, char32_t escape)
{
    std::size_t pi = 0, ti = 0;
    std::size_t starP = std::u32string::npos, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size()) {
            char32_t pc = p[pi];
            if (pc == U'%') {
                starP = ++pi;
                starT = ti;
                continue;
            }
            bool literal = false;
            if (escape && pc == escape && pi + 1 < p.size()) {
                pc = p[pi + 1];
                literal = true;
            }
            if ((!literal && pc == U'_') || pc == t[ti]) {
                pi += literal ? 2 : 1;
                ++ti;
                continue;
            }
        }
        if (starP == std::u32string::npos)
            return false;
        pi = starP;
        ti = ++starT;
    }
    while (pi < p.size() && p[pi] == U'%')
        ++pi;
    return pi == p.size();
}

struct FoldedPattern {
    std::u32string text;
};

void likeFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // like(pattern, text[, escape]); null anywhere gives null (no match).
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    auto *pattern = static_cast<FoldedPattern *>(sqlite3_get_auxdata(context, 0));
    if (!pattern) {
        pattern = new FoldedPattern{foldedUtf8(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]))};
        sqlite3_set_auxdata(context, 0, pattern, [](void *p) { delete static_cast<FoldedPattern *>(p); });
        // SQLite may have freed it already when it could not keep it.
        pattern = static_cast<FoldedPattern *>(sqlite3_get_auxdata(context, 0));
        if (!pattern) {
            const auto once = foldedUtf8(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]));
            const auto text = foldedUtf8(sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1]));
            sqlite3_result_int(context, matchFolded(once, text, 0));
            return;
        }
    }
    char32_t escape = 0;
    if (argc == 3) {
        const auto e = foldedUtf8(sqlite3_value_text(argv[2]), sqlite3_value_bytes(argv[2]));
        if (e.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0];
    }
    const unsigned char *text = sqlite3_value_text(argv[1]);
    const int bytes = sqlite3_value_bytes(argv[1]);
    // Called for every row: plain ASCII is matched where it lies.
    bool matched;
    if (isAscii(text, bytes)) {
        matched = matchFolded(pattern->text, LoweredAscii(text, bytes), escape);
    } else {
        thread_local std::u32string decodedText;
        foldUtf8Into(text, bytes, decodedText);
        matched = matchFolded(pattern->text, decodedText, escape);
    }
    sqlite3_result_int(context, matched);
}

// The folding of each code point of the ranges below, as foldForMatching()
// folds it alone. Within them a text folds character by character:
// decomposition only adds marks, which folding drops, or spells a sign out
// (dots, spaces, primes), and case folding looks at no neighbour.
constexpr char32_t LatinEnd = 0x250;                                   // Latin-1, Latin Extended-A and -B
constexpr char32_t PunctuationStart = 0x2000, PunctuationEnd = 0x20D0; // dashes, quotes, spaces, currencies
struct FoldTable {
    std::array<std::string, LatinEnd> latin;
    std::array<std::string, PunctuationEnd - PunctuationStart> punctuation;
    FoldTable()
    {
        for (char32_t c = 0; c < LatinEnd; ++c)
            latin[c] = foldedAlone(c);
        for (char32_t c = PunctuationStart; c < PunctuationEnd; ++c)
            punctuation[c - PunctuationStart] = foldedAlone(c);
    }
    static std::string foldedAlone(char32_t c)
    {
        const QByteArray utf8 = foldForMatching(QString(QChar(char16_t(c)))).toUtf8();
        return std::string(utf8.constData(), std::size_t(utf8.size()));
    }
};

// Folds UTF-8 made of code points of those ranges only, straight from the
// bytes; false (out left unspecified) for anything else, which the general
// folding takes: other scripts, marks written apart, invalid bytes.
bool foldFromTable(const unsigned char *utf8, int bytes, std::string &out)
{
    static const FoldTable table;
    out.clear();
    out.reserve(std::size_t(bytes));
    for (int i = 0; i < bytes;) {
        const unsigned char c = utf8[i];
        const auto continues = [&](int at) { return at < bytes && (utf8[at] & 0xC0) == 0x80; };
        if (c < 0x80) {
            const std::string &folded = table.latin[c];
            if (folded.size() == 1) // most bytes: cheaper than appending a string
                out.push_back(folded.front());
            else
                out += folded;
            ++i;
        } else if (c >= 0xC2 && c <= 0xDF && continues(i + 1)) {
            const char32_t code = (char32_t(c & 0x1F) << 6) | char32_t(utf8[i + 1] & 0x3F);
            if (code >= LatinEnd)
                return false;
            out += table.latin[code];
            i += 2;
        } else if (c == 0xE2 && continues(i + 1) && continues(i + 2)) {
            const char32_t code = 0x2000 | (char32_t(utf8[i + 1] & 0x3F) << 6) | char32_t(utf8[i + 2] & 0x3F);
            if (code < PunctuationStart || code >= PunctuationEnd)
                return false;
            out += table.punctuation[code - PunctuationStart];
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

// A folded text (followed by a zero byte) as the function's result, taken
// as ending there when it holds no zero byte itself: LIKE then reads it
// without copying it again to end it.
void resultText(sqlite3_context *context, const char *text, std::size_t size)
{
    const bool holdsZero = std::memchr(text, 0, size) != nullptr;
    sqlite3_result_text(context, text, holdsZero ? int(size) : -1, SQLITE_TRANSIENT);
}

void foldFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int bytes = sqlite3_value_bytes(argv[0]);
    if (!utf8) { // out of memory
        sqlite3_result_error_nomem(context);
        return;
    }
    // Called for every row: plain ASCII is lowered here, without decoding,
    // and copied only when it has capitals.
    bool upper = false;
    for (int i = 0; i < bytes; ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80) {
            // French text: accented Latin letters and typographic signs, folded
            // from the bytes.
            thread_local std::string latin;
            if (foldFromTable(reinterpret_cast<const unsigned char *>(utf8), bytes, latin)) {
                resultText(context, latin.data(), latin.size());
                return;
            }
            const QByteArray folded = foldForMatching(QString::fromUtf8(utf8, bytes)).toUtf8();
            resultText(context, folded.constData(), std::size_t(folded.size()));
            return;
        }
        upper = upper || (c >= 'A' && c <= 'Z');
    }
    if (!upper) {
        // A text is its own result: the engine copies it only if it must
        // (a column's text read in place is not copied).
        if (type == SQLITE_TEXT)
            sqlite3_result_value(context, argv[0]);
        else
            sqlite3_result_text(context, utf8, bytes, SQLITE_TRANSIENT);
        return;
    }
    std::string lowered(utf8, std::size_t(bytes));
    for (char &c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    resultText(context, lowered.data(), lowered.size());
}

} // namespace

bool likeMatches(QStringView pattern, QStringView text)
{
    return matchFolded(folded(pattern), folded(text), 0);
}

void registerUnicodeLike(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr);
}

void registerFoldFunction(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function(db, "kelvane_fold", 1, flags, nullptr, foldFunction, nullptr, nullptr);
}

} // namespace kelvane
