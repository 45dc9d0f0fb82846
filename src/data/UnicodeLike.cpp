// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/UnicodeLike.h"

#include "data/Folding.h"

#include <QList>
#include <QString>

#include <sqlite3.h>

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
