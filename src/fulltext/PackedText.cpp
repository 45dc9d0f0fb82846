// SPDX-License-Identifier: GPL-3.0-or-later
#include "fulltext/PackedText.h"

#include <QStringDecoder>

#include <sqlite3.h>
#include <zlib.h>

namespace kelvane::fulltext {

namespace {

// Far above any page the extractor keeps (ExtractionLimits.h): a length
// past it is not believed, whatever the file says.
constexpr qsizetype kMaxUnpackedBytes = qsizetype(64) * 1024 * 1024;
constexpr qsizetype kHeaderBytes = 4;

void textOf(sqlite3_context *context, int, sqlite3_value **arguments)
{
    const auto *data = static_cast<const char *>(sqlite3_value_blob(arguments[0]));
    const int size = sqlite3_value_bytes(arguments[0]);
    QString text;
    if (!unpackText(data, size, &text)) {
        sqlite3_result_error(context, "damaged page text", -1);
        sqlite3_result_error_code(context, SQLITE_CORRUPT);
        return;
    }
    sqlite3_result_text16(context, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}

} // namespace

QByteArray packedText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    uLongf bound = compressBound(uLong(utf8.size()));
    QByteArray packed(kHeaderBytes + qsizetype(bound), Qt::Uninitialized);
    const auto length = quint32(utf8.size());
    for (int i = 0; i < kHeaderBytes; ++i)
        packed[i] = char(length >> (8 * (kHeaderBytes - 1 - i)));
    if (compress2(reinterpret_cast<Bytef *>(packed.data() + kHeaderBytes), &bound,
                  reinterpret_cast<const Bytef *>(utf8.constData()), uLong(utf8.size()), Z_DEFAULT_COMPRESSION)
        != Z_OK)
        return {};
    packed.truncate(kHeaderBytes + qsizetype(bound));
    return packed;
}

bool unpackText(const char *data, qsizetype size, QString *text)
{
    text->clear();
    if (!data || size <= kHeaderBytes)
        return false;
    qsizetype length = 0;
    for (int i = 0; i < kHeaderBytes; ++i)
        length = (length << 8) | static_cast<unsigned char>(data[i]);
    if (length == 0 || length > kMaxUnpackedBytes)
        return false;
    QByteArray utf8(length, Qt::Uninitialized);
    uLongf unpacked = uLongf(length);
    uLong consumed = uLong(size - kHeaderBytes);
    // The whole stream and nothing after it, giving exactly the length said.
    if (uncompress2(reinterpret_cast<Bytef *>(utf8.data()), &unpacked,
                    reinterpret_cast<const Bytef *>(data + kHeaderBytes), &consumed)
            != Z_OK
        || qsizetype(unpacked) != length || qsizetype(consumed) != size - kHeaderBytes)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(utf8);
    if (decoder.hasError())
        return false;
    *text = std::move(decoded);
    return true;
}

bool registerTextFunction(sqlite3 *db)
{
    return sqlite3_create_function_v2(db, "kelvane_text", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                      nullptr, textOf, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

} // namespace kelvane::fulltext
