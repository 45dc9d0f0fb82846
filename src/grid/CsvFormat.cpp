#include "grid/CsvFormat.h"

#include "grid/Cp1252.h"
#include "grid/FileError.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace kelvane::csv {

namespace {

Cp1252Encoder &encoder()
{
    thread_local Cp1252Encoder threadEncoder;
    return threadEncoder;
}

// Writes pieces to the device, flushing a file after each.
class FieldWriter {
public:
    FieldWriter(QIODevice &out, QString *error)
        : m_out(out), m_file(qobject_cast<QFileDevice *>(&out)), m_error(error) {}

    bool put(const QByteArray &bytes)
    {
        errno = 0;
        if (m_out.write(bytes) != bytes.size())
            return fail();
        errno = 0;
        if (m_file && !m_file->flush())
            return fail();
        return true;
    }

    bool stopped()
    {
        if (m_error)
            *m_error = u"export interrompu"_s;
        return false;
    }

private:
    bool fail()
    {
        const int error = errno;
        if (m_error)
            *m_error = u"écriture impossible (%1)"_s.arg(fileErrorText(error, m_out.errorString()));
        return false;
    }

    QIODevice &m_out;
    QFileDevice *m_file;
    QString *m_error;
};

// A spreadsheet takes a cell beginning with one of these as a formula.
bool isFormulaStart(char c)
{
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t';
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
            encode.append(cleaned(text), out);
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

// One field as written. The first character is judged on the encoded text,
// which is what a spreadsheet reads (a character outside the code page may
// become "=" or a quote), and also on the value itself for CR, which the
// cleaning turns into "|" although the value began with a line break. A
// formula-like value is made text by a leading apostrophe; a value
// beginning with a double quote would open a quoted field in a CSV reader,
// so it is written quoted, its quotes doubled. Every other value is written
// as it stands, so files without such values do not change.
void appendField(Cp1252Encoder &encode, const QString &text, QByteArray &out)
{
    const qsizetype start = out.size();
    appendCleaned(encode, text, out);
    if (out.size() == start)
        return;
    if (isFormulaStart(out.at(start)) || text.startsWith(u'\r')) {
        out.insert(start, '\'');
    } else if (out.at(start) == '"') {
        QByteArray quoted = out.mid(start);
        quoted.replace('"', "\"\"");
        out.truncate(start);
        out.append('"').append(quoted).append('"');
    }
}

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

bool write(const DatasetRows &rows, QIODevice &out, const std::atomic_bool *stop, QString *error)
{
    FieldWriter writer(out, error);
    Cp1252Encoder &encode = encoder();
    const int fields = rows.fieldCount();
    QByteArray piece;
    const auto putField = [&](int field, const QString &text) {
        piece.clear();
        if (field > 0)
            piece.append(';');
        appendField(encode, text, piece);
        return writer.put(piece);
    };
    static const QByteArray endOfLine = QByteArrayLiteral("\r\n");

    for (int f = 0; f < fields; ++f) {
        if (!putField(f, rows.field(f).name))
            return false;
    }
    if (!writer.put(endOfLine))
        return false;
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (stop && stop->load(std::memory_order_relaxed))
            return writer.stopped();
        for (int f = 0; f < fields; ++f) {
            if (!putField(f, rows.plainString(r, f)))
                return false;
        }
        if (!writer.put(endOfLine))
            return false;
    }
    return true;
}

bool writeFile(const DatasetRows &rows, const QString &path, const std::atomic_bool *stop, QString *error)
{
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int code = errno;
        if (error) {
            const QFileInfo target(path);
            const QString reason = !target.absoluteDir().exists() ? u"le dossier n'existe pas"_s
                                   : target.isDir()              ? fileErrorText(EISDIR)
                                                                 : fileErrorText(code, file.errorString());
            *error = u"impossible de créer le fichier (%1)"_s.arg(reason);
        }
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
