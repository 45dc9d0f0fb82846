// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/WordTokenizer.h"

#include "fulltext/Stems.h"
#include "fulltext/Words.h"

#include <QHash>
#include <QString>

#include <algorithm>

namespace kelvane::fulltext {
namespace {

// The part of SQLite's fts5.h (public domain) that a tokenizer needs;
// Debian's libsqlite3-dev does not install that header.
struct Fts5Tokenizer;
using TokenCallback = int (*)(void *context, int flags, const char *token, int tokenBytes, int start, int end);
struct fts5_tokenizer {
    int (*xCreate)(void *, const char **arguments, int argumentCount, Fts5Tokenizer **tokenizer);
    void (*xDelete)(Fts5Tokenizer *);
    int (*xTokenize)(Fts5Tokenizer *, void *context, int flags, const char *text, int bytes, TokenCallback token);
};
struct fts5_api {
    int iVersion;
    int (*xCreateTokenizer)(fts5_api *, const char *name, void *context, fts5_tokenizer *tokenizer,
                            void (*destroy)(void *));
    // (further members not used)
};

int createWordTokenizer(void *, const char **, int argumentCount, Fts5Tokenizer **tokenizer)
{
    // It takes no options: a schema that gives some is not ours.
    if (argumentCount != 0)
        return SQLITE_ERROR;
    static char stateless;
    *tokenizer = reinterpret_cast<Fts5Tokenizer *>(&stateless);
    return SQLITE_OK;
}

void deleteWordTokenizer(Fts5Tokenizer *) {}

// The UTF-8 length of UTF-16 text (which came from UTF-8: no lone surrogates).
int utf8Length(QStringView text)
{
    int bytes = 0;
    for (const QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : c.isSurrogate() ? 2 : 3;
    return bytes;
}

// Byte offsets in utf8 of positions in text, asked in increasing order.
class ByteOffsets {
public:
    ByteOffsets(const QString &text, int bytes) : m_text(text), m_bytes(bytes) {}
    int at(qsizetype position)
    {
        m_countedBytes += utf8Length(QStringView(m_text).sliced(m_counted, position - m_counted));
        m_counted = position;
        return std::min(m_countedBytes, m_bytes);
    }

private:
    const QString &m_text;
    int m_bytes;
    qsizetype m_counted = 0;
    int m_countedBytes = 0;
};

// The stems of the words the pages repeat, kept per thread: stemming costs
// more than finding a stem again.
QString cachedStem(QStringView word)
{
    constexpr qsizetype kKept = 50000;
    thread_local QHash<QString, QString> stems;
    const QString key = word.toString();
    if (const auto found = stems.constFind(key); found != stems.cend())
        return *found;
    if (stems.size() >= kKept)
        stems.clear();
    return *stems.insert(key, frenchStem(word));
}

// The pages' words, cut and folded as the quick search cuts and folds its
// query (the query's words are cut again here, and come out unchanged).
int tokenizeWords(Fts5Tokenizer *, void *context, int, const char *utf8, int bytes, TokenCallback token)
{
    if (bytes <= 0)
        return SQLITE_OK;
    const QString text = QString::fromUtf8(utf8, bytes);
    ByteOffsets offsets(text, bytes);
    int rc = SQLITE_OK;
    qsizetype spanStart = -1;
    int from = 0;
    int to = 0;
    forEachFoldedWord(text, [&](qsizetype start, qsizetype end, const QString &word) {
        if (start != spanStart) { // the pieces of one word share its span
            spanStart = start;
            from = offsets.at(start);
            to = offsets.at(end);
        }
        const QByteArray folded = word.toUtf8();
        rc = token(context, 0, folded.constData(), int(folded.size()), from, to);
        return rc != SQLITE_OK;
    });
    return rc;
}

// The French stems of the pages' words; a query gives its words as typed,
// and they are stemmed here the same way.
int tokenizeStems(Fts5Tokenizer *, void *context, int, const char *utf8, int bytes, TokenCallback token)
{
    if (bytes <= 0)
        return SQLITE_OK;
    const QString text = QString::fromUtf8(utf8, bytes);
    ByteOffsets offsets(text, bytes);
    int rc = SQLITE_OK;
    // Words as typed: the stemmer reads them before their folding.
    forEachWordSpan(text, [&](qsizetype start, qsizetype end) {
        const QString stem = cachedStem(QStringView(text).sliced(start, end - start));
        if (stem.isEmpty())
            return false;
        const int from = offsets.at(start);
        const QByteArray folded = stem.toUtf8();
        rc = token(context, 0, folded.constData(), int(folded.size()), from, offsets.at(end));
        return rc != SQLITE_OK;
    });
    return rc;
}

} // namespace

bool registerWordTokenizer(sqlite3 *db)
{
    fts5_api *api = nullptr;
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &raw, nullptr) != SQLITE_OK)
        return false;
    const SqliteStatement statement(raw);
    sqlite3_bind_pointer(statement.get(), 1, static_cast<void *>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(statement.get());
    if (!api || api->iVersion < 2)
        return false;
    static fts5_tokenizer words{createWordTokenizer, deleteWordTokenizer, tokenizeWords};
    static fts5_tokenizer stems{createWordTokenizer, deleteWordTokenizer, tokenizeStems};
    return api->xCreateTokenizer(api, "kelvane_words", nullptr, &words, nullptr) == SQLITE_OK
        && api->xCreateTokenizer(api, "kelvane_stems", nullptr, &stems, nullptr) == SQLITE_OK;
}

} // namespace kelvane::fulltext
