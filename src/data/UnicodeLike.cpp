// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/UnicodeLike.h"

#include "data/Folding.h"

#include <QList>
#include <QString>

#include <sqlite3.h>

#include <array>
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

std::u32string foldedUtf8(const unsigned char *utf8, int bytes)
{
    std::u32string out(std::size_t(bytes), U'\0');
    bool ascii = true;
    for (int i = 0; i < bytes && ascii; ++i) {
        const unsigned char c = utf8[i];
        ascii = c < 0x80;
        out[i] = (c >= 'A' && c <= 'Z') ? char32_t(c + 32) : char32_t(c);
    }
    if (ascii) // the common case needs no decoding
        return out;
    return folded(QString::fromUtf8(reinterpret_cast<const char *>(utf8), bytes));
}

// Iterative wildcard match with single back-tracking point for '%'.
bool matchFolded(const std::u32string &p, const std::u32string &t, char32_t escape)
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
    const auto text = foldedUtf8(sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1]));
    sqlite3_result_int(context, matchFolded(pattern->text, text, escape));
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
            out += table.latin[c];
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

void foldFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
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
                sqlite3_result_text(context, latin.data(), int(latin.size()), SQLITE_TRANSIENT);
                return;
            }
            const QByteArray folded = foldForMatching(QString::fromUtf8(utf8, bytes)).toUtf8();
            sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
            return;
        }
        upper = upper || (c >= 'A' && c <= 'Z');
    }
    if (!upper) {
        sqlite3_result_text(context, utf8, bytes, SQLITE_TRANSIENT);
        return;
    }
    std::string lowered(utf8, std::size_t(bytes));
    for (char &c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    sqlite3_result_text(context, lowered.data(), bytes, SQLITE_TRANSIENT);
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
