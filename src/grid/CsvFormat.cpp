// SPDX-License-Identifier: GPL-3.0-or-later
#include "grid/CsvFormat.h"

#include "grid/Cp1252.h"
#include "grid/FileError.h"
#include "grid/OutputBuffer.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTime>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kelvane::csv {

namespace {

Cp1252Encoder &encoder()
{
    thread_local Cp1252Encoder threadEncoder;
    return threadEncoder;
}

// A spreadsheet takes a cell beginning with one of these as a formula.
bool isFormulaStart(char c)
{
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t';
}

// Replaces the separators and line breaks in encoded text. It runs on the
// bytes, after the conversion: the code page's transliteration turns some
// characters into ";" or a line break themselves (U+FF1B, U+FE54 and
// U+0387 all become ";"), which cleaning the text first would let through
// as an extra field.
void cleanEncoded(QByteArray &out, qsizetype from)
{
    for (qsizetype i = from; i < out.size(); ++i) {
        switch (out.at(i)) {
        case ';':
            out[i] = '.';
            out.insert(++i, ',');
            break;
        case '\r':
            out[i] = '|';
            break;
        case '\n':
            out[i] = ' ';
            break;
        default:
            break;
        }
    }
}

// Appends the cleaned, encoded text. Plain ASCII (most values) is done in
// one pass without copies; anything else goes through the encoder.
void appendCleaned(Cp1252Encoder &encode, const QString &text, QByteArray &out)
{
    const qsizetype start = out.size();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            out.truncate(start);
            encode.append(text, out);
            cleanEncoded(out, start);
            return;
        }
        if (u == u';')
            out.append(".,", 2);
        else if (u == u'\r')
            out.append('|');
        else if (u == u'\n')
            out.append(' ');
        else
            out.append(char(u));
    }
}

// Mends the start of a field written from start on. The first character is
// judged on the encoded text, which is what a spreadsheet reads (a character
// outside the code page may become "=" or a quote), and also on the value
// itself for CR, which the cleaning turns into "|" although the value began
// with a line break. A formula-like value is made text by a leading
// apostrophe; a value beginning with a double quote would open a quoted
// field in a CSV reader, so it is written quoted, its quotes doubled. Every
// other value is written as it stands, so files without such values do not
// change.
void guardField(QByteArray &out, qsizetype start, bool beganWithCarriageReturn)
{
    if (out.size() == start)
        return;
    if (isFormulaStart(out.at(start)) || beganWithCarriageReturn) {
        out.insert(start, '\'');
    } else if (out.at(start) == '"') {
        QByteArray quoted = out.mid(start);
        quoted.replace('"', "\"\"");
        out.truncate(start);
        out.append('"').append(quoted).append('"');
    }
}

// One field as written.
void appendField(Cp1252Encoder &encode, const QString &text, QByteArray &out)
{
    const qsizetype start = out.size();
    appendCleaned(encode, text, out);
    guardField(out, start, text.startsWith(u'\r'));
}

// Appends plain ASCII bytes cleaned, in one pass; false, with nothing
// appended, at a byte past ASCII.
bool appendCleanedAscii(QByteArrayView bytes, QByteArray &out)
{
    const qsizetype start = out.size();
    out.resize(start + 2 * bytes.size()); // room for every byte becoming two
    char *to = out.data() + start;
    for (const char c : bytes) {
        switch (c) {
        case ';':
            *to++ = '.';
            *to++ = ',';
            break;
        case '\r':
            *to++ = '|';
            break;
        case '\n':
            *to++ = ' ';
            break;
        default:
            if (uchar(c) >= 0x80) {
                out.truncate(start);
                return false;
            }
            *to++ = c;
        }
    }
    out.truncate(to - out.constData());
    return true;
}

// The digits of text[from, from + count), or -1 when one is not a digit.
int digitsAt(QByteArrayView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A stored date ("yyyy-MM-ddTHH:mm:ss") as its plain string shows it
// ("dd/MM/yyyy", with " HH:mm:ss" unless midnight), rearranged from the
// text without a QDateTime; false for anything else (years before 1000
// included), which the plain string takes.
bool appendStoredDate(QByteArrayView stored, QByteArray &out)
{
    if (stored.size() != 19 || stored.at(4) != '-' || stored.at(7) != '-' || stored.at(10) != 'T'
        || stored.at(13) != ':' || stored.at(16) != ':')
        return false;
    const int year = digitsAt(stored, 0, 4), month = digitsAt(stored, 5, 2), day = digitsAt(stored, 8, 2);
    const int hour = digitsAt(stored, 11, 2), minute = digitsAt(stored, 14, 2), second = digitsAt(stored, 17, 2);
    if (year < 1000 || !QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return false;
    out.append(stored.sliced(8, 2)).append('/').append(stored.sliced(5, 2)).append('/').append(stored.sliced(0, 4));
    if (hour != 0 || minute != 0 || second != 0)
        out.append(' ').append(stored.sliced(11, 8));
    return true;
}

// The cells of a dataset as appendField() writes their plain strings,
// taken from the stored values instead: a text is encoded from the pool's
// UTF-8 without a QString, an integer written as it is, and each distinct
// date formatted once. Making a string of every cell, a date's through the
// time zone, took most of an export's time.
class CellWriter {
public:
    CellWriter(const DatasetRows &rows, Cp1252Encoder &encode) : m_rows(rows), m_encode(encode) {}

    void append(int row, int field, QByteArray &out)
    {
        const Snapshot &snapshot = m_rows.snapshot();
        const int r = m_rows.snapshotRow(row);
        const int column = m_rows.field(field).column;
        if (snapshot.isNull(r, column))
            return;
        const qsizetype start = out.size();
        switch (snapshot.kind(column)) {
        case FieldKind::Text: {
            const QByteArrayView utf8 = snapshot.pool().utf8(snapshot.textId(r, column));
            if (!appendCleanedAscii(utf8, out)) {
                if (!utf8.isValidUtf8()) { // as QString reads it, broken sequences replaced
                    appendField(m_encode, QString::fromUtf8(utf8), out);
                    return;
                }
                m_encode.appendUtf8(utf8, out);
                cleanEncoded(out, start);
            }
            guardField(out, start, utf8.startsWith('\r'));
            return;
        }
        case FieldKind::DateTime: {
            const std::uint32_t id = snapshot.textId(r, column);
            auto known = m_dates.constFind(id);
            if (known == m_dates.cend()) {
                QByteArray written;
                if (!appendStoredDate(snapshot.pool().utf8(id), written))
                    appendField(m_encode, snapshot.plainString(r, column), written);
                known = m_dates.insert(id, written);
            }
            out.append(*known);
            return;
        }
        case FieldKind::Integer:
            out.append(QByteArray::number(snapshot.integer(r, column)));
            guardField(out, start, false);
            return;
        case FieldKind::Boolean:
            // The plain strings, which need no mending.
            out.append(snapshot.boolean(r, column) ? "Vrai" : "Faux");
            return;
        }
    }

private:
    const DatasetRows &m_rows;
    Cp1252Encoder &m_encode;
    QHash<std::uint32_t, QByteArray> m_dates; // by pool id: equal ids, equal dates
};

} // namespace

QString cleaned(const QString &value)
{
    QString text = value;
    text.replace(u';', u".,"_s);
    text.replace(u'\r', u'|');
    text.replace(u'\n', u' ');
    return text;
}

QByteArray line(const QStringList &values)
{
    QByteArray out;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out.append(';');
        appendField(encoder(), values.at(i), out);
    }
    out.append("\r\n");
    return out;
}

bool write(const DatasetRows &rows, OutputBuffer &out, const std::atomic_bool *stop, QString *error)
{
    Cp1252Encoder &encode = encoder();
    const int fields = rows.fieldCount();
    const auto endRecord = [&] {
        out.data().append("\r\n", 2);
        out.flushIfFull();
        return out.ok();
    };
    const auto failed = [&] {
        if (error)
            *error = u"écriture impossible (%1)"_s.arg(out.errorText());
        return false;
    };

    for (int f = 0; f < fields; ++f) {
        if (f > 0)
            out.data().append(';');
        appendField(encode, rows.field(f).name, out.data());
    }
    if (!endRecord())
        return failed();
    CellWriter cells(rows, encode);
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            // What was written before the stop reaches the device, as it would have unbuffered.
            if (!out.flush())
                return failed();
            if (error)
                *error = u"export interrompu"_s;
            return false;
        }
        for (int f = 0; f < fields; ++f) {
            if (f > 0)
                out.data().append(';');
            cells.append(r, f, out.data());
        }
        if (!endRecord())
            return failed();
    }
    return out.flush() || failed();
}

bool write(const DatasetRows &rows, QIODevice &out, const std::atomic_bool *stop, QString *error)
{
    OutputBuffer buffer(out);
    return write(rows, buffer, stop, error);
}

namespace {

QString creationFailure(const QString &path, int code, const QString &systemText)
{
    const QFileInfo target(path);
    const QString reason = !target.absoluteDir().exists() ? u"le dossier n'existe pas"_s
                           : target.isDir()              ? fileErrorText(EISDIR)
                                                         : fileErrorText(code, systemText);
    return u"impossible de créer le fichier (%1)"_s.arg(reason);
}

// A name under /dev or /proc (/dev/stdout, /dev/fd/1, /proc/self/fd/1) stands
// for something the process was given, whatever it is: a regular file behind
// it was opened by the shell, perhaps for appending, and is written to
// through that name, never replaced.
bool isSystemName(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return absolute.startsWith(u"/dev/"_s) || absolute.startsWith(u"/proc/"_s);
}

// A target that exists and is not a regular file (a device, a pipe), or
// that has a system name, is written in place: renaming a new file over it
// would replace the device itself, and its folder (/dev) is seldom
// writable. Returns nullopt when a regular file took the name meanwhile.
std::optional<bool> writeInPlace(const DatasetRows &rows, const QByteArray &name, bool systemName,
                                 const std::atomic_bool *stop, QString *error)
{
    // No O_CREAT: whatever stands at the name is only ever opened. Appending
    // keeps what a shell's ">>" asked for and changes nothing for a device.
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = u"ouverture impossible (%1)"_s.arg(fileErrorText(errno));
        return false;
    }
    struct stat status {};
    if (!systemName && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    OutputBuffer out(fd);
    bool written = write(rows, out, stop, error);
    if (::close(fd) != 0 && written && errno != EINTR) {
        if (error)
            *error = u"écriture impossible (%1)"_s.arg(fileErrorText(errno));
        written = false;
    }
    return written;
}

} // namespace

bool writeFile(const DatasetRows &rows, const QString &path, const std::atomic_bool *stop, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    const bool systemName = isSystemName(path);
    struct stat status {};
    if (!name.isEmpty() && ::stat(name.constData(), &status) == 0 && (!S_ISREG(status.st_mode) || systemName)) {
        if (S_ISDIR(status.st_mode)) {
            if (error)
                *error = u"impossible de créer le fichier (%1)"_s.arg(fileErrorText(EISDIR));
            return false;
        }
        if (const std::optional<bool> written = writeInPlace(rows, name, systemName, stop, error))
            return *written;
    }

    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int code = errno;
        if (error)
            *error = creationFailure(path, code, file.errorString());
        return false;
    }
    if (!write(rows, file, stop, error)) {
        file.cancelWriting(); // the temporary file goes, the previous file stays
        return false;
    }
    errno = 0;
    if (!file.commit()) {
        const int code = errno;
        if (error)
            *error = u"enregistrement impossible (%1)"_s.arg(fileErrorText(code, file.errorString()));
        return false;
    }
    return true;
}

} // namespace kelvane::csv
