// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/SnapshotFormat.h"

using namespace Qt::StringLiterals;

namespace kelvane::library {
namespace {

// The header is this prefix, the document count in decimal, then a newline.
const QByteArray Magic = QByteArrayLiteral("KELVANE-DOCUMENTS 1 ");
constexpr int FieldCount = 7;
// More documents than any reference holds; a header above it is not ours.
constexpr qint64 MaxDocuments = 2'000'000;

// Escapes byte by byte over UTF-8; the bytes of multibyte characters are never these ASCII codes
// and pass unchanged, so tabs and newlines in a value never break a line.
void appendEscaped(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

// The file was checked as UTF-8 as a whole, and escapes are ASCII: a
// field's bytes are valid once unescaped.
bool unescape(QByteArrayView field, QString *out)
{
    if (!field.contains('\\')) {
        *out = QString::fromUtf8(field);
        return true;
    }
    QByteArray plain;
    plain.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c == '\\') {
            // A backslash that ends the field escapes nothing and fails it.
            if (++i == field.size())
                return false;
            switch (field[i]) {
            case '\\':
                c = '\\';
                break;
            case 't':
                c = '\t';
                break;
            case 'n':
                c = '\n';
                break;
            case 'r':
                c = '\r';
                break;
            // Only the four escapes that appendEscaped writes are accepted.
            default:
                return false;
            }
        }
        plain += c;
    }
    *out = QString::fromUtf8(plain);
    return true;
}

bool fail(QString *error, const QString &why)
{
    *error = why;
    return false;
}

} // namespace

QByteArray encodeSnapshot(const DocumentStates &documents)
{
    // For two documents the text is the prefix, "2", a newline, then two lines of seven
    // tab-separated fields, each line ending in a newline.
    QByteArray out = Magic + QByteArray::number(documents.size()) + '\n';
    // An estimate of 160 bytes per document; the array still grows past it.
    out.reserve(out.size() + documents.size() * 160);
    for (const DocumentState &d : documents) {
        for (const QString *field : {&d.code, &d.ref, &d.title, &d.year, &d.version, &d.link, &d.pdf}) {
            if (field != &d.code)
                out += '\t';
            appendEscaped(out, *field);
        }
        out += '\n';
    }
    return out;
}

bool decodeSnapshot(const QByteArray &bytes, DocumentStates *documents, QString *error)
{
    // Cleared at once, so any failure leaves documents empty; lines are read into read and moved
    // in only at the end.
    documents->clear();
    const qsizetype headerEnd = bytes.indexOf('\n');
    if (headerEnd < 0 || !bytes.startsWith(Magic))
        return fail(error, u"ce n'est pas un relevé de documents de Kelvane"_s);
    // The whole file is checked as UTF-8 once, which unescape relies on.
    if (!QByteArrayView(bytes).isValidUtf8())
        return fail(error, u"texte invalide (UTF-8 attendu)"_s);
    bool ok = false;
    // The count is the text between the prefix and the first newline; toLongLong refuses what is
    // not a number.
    const qint64 count = QByteArrayView(bytes).sliced(Magic.size(), headerEnd - Magic.size()).toLongLong(&ok);
    // The cap also bounds the reserve below.
    if (!ok || count < 0 || count > MaxDocuments)
        return fail(error, u"nombre de documents illisible"_s);
    DocumentStates read;
    read.reserve(count);
    qsizetype at = headerEnd + 1;
    while (at < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', at);
        // Each line, the last one included, must end in a newline.
        if (end < 0)
            return fail(error, u"dernière ligne incomplète"_s);
        // A line beyond the announced count fails before it is parsed.
        if (read.size() == count)
            return fail(error, u"plus de documents qu'annoncé"_s);
        const QByteArrayView line = QByteArrayView(bytes).sliced(at, end - at);
        DocumentState d;
        QString *fields[FieldCount] = {&d.code, &d.ref, &d.title, &d.year, &d.version, &d.link, &d.pdf};
        qsizetype from = 0;
        for (int f = 0; f < FieldCount; ++f) {
            qsizetype tab = line.indexOf('\t', from);
            if ((tab < 0) != (f == FieldCount - 1))
                return fail(error, u"ligne %1 : %2 champs attendus"_s.arg(read.size() + 2).arg(FieldCount));
            if (tab < 0)
                tab = line.size();
            if (!unescape(line.sliced(from, tab - from), fields[f]))
                return fail(error, u"ligne %1 : texte invalide"_s.arg(read.size() + 2));
            from = tab + 1;
        }
        read.append(std::move(d));
        at = end + 1;
    }
    // A count of 0 with no lines passes; fewer lines than announced fails.
    if (read.size() != count)
        return fail(error, u"moins de documents qu'annoncé"_s);
    *documents = std::move(read);
    return true;
}

} // namespace kelvane::library
