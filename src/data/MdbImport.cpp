// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/MdbImport.h"

#include "data/DatabaseError.h"
#include "data/reader/ReaderProtocol.h"
#include "data/TableColumns.h"
#include "data/TableFill.h"
#include "data/UntrustedImage.h"
#include "platform/HelperExecutable.h"
#include "platform/HelperProcess.h"
#include "platform/MemoryFile.h"

using namespace Qt::StringLiterals;

namespace kelvane {

namespace {

struct SqliteFree {
    void operator()(void *p) const noexcept { sqlite3_free(p); }
};

QString notJet4(const QString &path)
{
    return u"Le fichier « %1 » n'est pas une base de données Access 2000-2003 (Jet 4)."_s.arg(path);
}

QString damaged(const QString &path, const QString &detail)
{
    return u"Le fichier « %1 » est endommagé ou tronqué (%2) et ne peut pas être lu."_s.arg(path, detail);
}

QString timedOut(const QString &path, int timeoutMs)
{
    return u"La lecture du fichier « %1 » a dépassé le temps permis (%2 s) : "
           "le fichier est peut-être endommagé, ou trop gros pour cet ordinateur."_s
        .arg(path)
        .arg((timeoutMs + 999) / 1000);
}

// What the reader process said, as read from its output.
struct ReaderOutput {
    QByteArray errorCode;
    QString errorDetail;
    std::unique_ptr<unsigned char, SqliteFree> image;
    qint64 imageSize = -1;
    qint64 imageCapacity = -1;
    qint64 columnBytes = -1; // in the memory file
    bool imageReceived = false;
};

// Parses "KELVANE-MDB 3 OK <image size> <column size>" or
// "KELVANE-MDB 3 ERR <code> <detail>".
bool parseHeader(const QByteArray &line, ReaderOutput &out, qint64 maxImageBytes)
{
    const QByteArray magic = QByteArray(reader::kMagic) + ' ';
    if (!line.startsWith(magic))
        return false;
    const QByteArray rest = line.mid(magic.size()).trimmed();
    const qsizetype space = rest.indexOf(' ');
    const QByteArray verb = rest.left(space);
    const QByteArray argument = space < 0 ? QByteArray() : rest.mid(space + 1);
    if (verb == reader::kErr) {
        const qsizetype codeEnd = argument.indexOf(' ');
        out.errorCode = argument.left(codeEnd);
        out.errorDetail = codeEnd < 0 ? QString() : QString::fromUtf8(argument.mid(codeEnd + 1));
        return !out.errorCode.isEmpty();
    }
    if (verb != reader::kOk)
        return false;
    const QList<QByteArray> sizes = argument.split(' ');
    if (sizes.size() != 2)
        return false;
    bool ok = false, columnsOk = false;
    const qint64 size = sizes.at(0).toLongLong(&ok);
    const qint64 columnBytes = sizes.at(1).toLongLong(&columnsOk);
    if (!ok || !columnsOk || size <= 0 || size > maxImageBytes || columnBytes < 0 || columnBytes > maxImageBytes)
        return false;
    // Room for the indexes made on the copy once it is loaded, on tables
    // still empty: a few pages.
    const qint64 capacity = size + (qint64(1) << 16);
    out.image.reset(static_cast<unsigned char *>(sqlite3_malloc64(sqlite3_uint64(capacity))));
    if (!out.image)
        return false;
    out.imageSize = size;
    out.imageCapacity = capacity;
    out.columnBytes = columnBytes;
    return true;
}

// Reads the reader's output as it comes, straight into the buffer SQLite
// will own.
ReaderOutput readOutput(platform::HelperProcess &child, qint64 maxImageBytes)
{
    ReaderOutput out;
    QByteArray header;
    // A header line is short: more than that without a newline is garbage.
    if (!child.readLine(&header, 4096) || !parseHeader(header, out, maxImageBytes) || !out.image)
        return out; // an error line, or garbage: nothing more to read
    out.imageReceived = child.read(reinterpret_cast<char *>(out.image.get()), out.imageSize);
    return out;
}

} // namespace

QString readerExecutablePath()
{
    return helperExecutablePath(u"kelvane-mdbreader"_s);
}

ImportResult importJet4File(const QString &path, const ImportLimits &limits)
{
    return importJet4File(path, limits, readerExecutablePath());
}

ImportResult importJet4File(const QString &path, const ImportLimits &limits, const QString &program)
{
    SharedFileLock file;
    const SharedFileLock::Result opened = file.acquire(path);
    if (opened != SharedFileLock::Result::Locked) {
        ImportResult result;
        result.error = file.failureText(opened, path);
        return result;
    }
    return importJet4File(path, file, limits, program);
}

ImportResult importJet4File(const QString &path, const SharedFileLock &file, const ImportLimits &limits,
                            const QString &program)
{
    ImportResult result;
    const qint64 maxImageBytes = qMin(limits.memoryBytes, file.size() * kMaxImageRatio + (qint64(1) << 20));
    // The columns come back in memory shared with the reader, which can
    // write no more than this into it.
    std::shared_ptr<platform::MemoryFile> columns = platform::MemoryFile::create("kelvane-columns", maxImageBytes);
    if (!columns) {
        result.error = u"La lecture du fichier « %1 » a échoué (mémoire partagée indisponible)."_s.arg(path);
        return result;
    }
    const int fd = file.fd(), columnsFd = columns->fd();
    // The file's descriptor last (stand-in readers in the tests look there).
    using Failure = platform::HelperProcess::Failure;
    platform::HelperProcess child(
        program,
        {QString::fromLatin1(reader::kMaxMemoryOption) + QString::number(limits.memoryBytes),
         QString::fromLatin1(reader::kMaxSecondsOption) + QString::number(limits.timeoutMs / 1000 + 2),
         QString::fromLatin1(reader::kColumnsFdOption) + QString::number(columnsFd),
         QString::fromLatin1(reader::kFdOption) + QString::number(fd)});
    child.passDescriptors({fd, columnsFd});
    // One limit for the whole run, from start to exit: a reader that stalls
    // at any step is killed and reaped.
    child.start(limits.timeoutMs, QIODevice::ReadOnly);
    ReaderOutput out = readOutput(child, maxImageBytes);
    child.waitForExit();
    // Any bytes left mean the output was longer than announced.
    const bool trailing = child.bytesAvailable() > 0;
    const Failure failure = child.failure();
    if (failure == Failure::NotStarted) {
        result.error = u"Impossible de lire le fichier « %1 » : le programme de lecture « %2 » "
                       "n'a pas pu être lancé (%3)."_s.arg(path, program, child.errorString());
        return result;
    }
    if (failure == Failure::TimedOut) {
        result.error = timedOut(path, limits.timeoutMs);
        return result;
    }

    if (!out.errorCode.isEmpty()) {
        const QByteArray &code = out.errorCode;
        if (code == reader::kNotJet4)
            result.error = notJet4(path);
        else if (code == reader::kUnreadable)
            result.error = u"Le fichier « %1 » ne peut pas être lu (%2)."_s.arg(path, out.errorDetail);
        else if (code == reader::kInternal)
            result.error = u"La lecture du fichier « %1 » a échoué (%2)."_s.arg(path, out.errorDetail);
        else
            result.error = damaged(path, out.errorDetail);
        return result;
    }
    if (failure == Failure::Crashed) {
        result.error = damaged(path, u"le lecteur s'est arrêté brutalement"_s);
        return result;
    }
    // The reader is gone: the columns can be sealed and read.
    if (!out.imageReceived || trailing || failure != Failure::None || !columns->map(out.columnBytes)) {
        result.error = damaged(path, u"réponse incomplète du lecteur"_s);
        return result;
    }
    // The image comes from the process that read an untrusted file.
    const qint64 size = out.imageSize;
    result.db = openUntrustedImage(out.image.release(), size,
                                   SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE, out.imageCapacity);
    if (!result.db)
        result.error = u"La lecture du fichier « %1 » a échoué (mémoire insuffisante)."_s.arg(path);
    else if (!holdsOnlyTables(result.db.get())) {
        result.db.reset();
        result.error = damaged(path, u"la copie lue contient autre chose que des tables"_s);
    } else if (const auto parsed = TableColumns::parse(columns->bytes());
               !parsed || !TableFill::check(result.db.get(), *parsed)) {
        result.db.reset();
        result.error = damaged(path, u"les lignes lues ne correspondent pas aux tables"_s);
    }
    result.columns = std::move(columns);
    return result;
}

void fillTables(const ImportResult &imported)
{
    const auto columns = TableColumns::parse(imported.columns->bytes());
    std::optional<TableFill> fill = columns ? TableFill::check(imported.db.get(), *columns) : std::nullopt;
    if (!fill)
        throw DatabaseError(u"Les lignes lues ne correspondent pas aux tables."_s);
    fill->fillAll(imported.db.get());
}

} // namespace kelvane
