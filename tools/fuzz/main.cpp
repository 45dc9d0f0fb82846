// SPDX-License-Identifier: GPL-3.0-or-later
// kelvane-fuzz-import [options] [FILE...]
//
// Feeds damaged variants of Jet 4 files (truncations, changed bytes; seeded,
// so every run is reproducible) to importJet4File and reports the inputs
// that hang past the limit, crash the reader, or come back "read" with row
// counts the file cannot hold. The input being tried is always saved first,
// so one that crashes this process itself is left behind too.
//
// Finds are kept in --out; a find worth keeping for good goes to
// tests/data/regressions/, whose every file tst_mdbimport imports (or run
// with --out tests/data/regressions to put them there directly). Built with
// -DKELVANE_SANITIZE=address,undefined, a sanitizer finding in the reader
// counts as a crash; the reader run by hand on the kept input shows the
// report (kelvane-mdbreader FILE > /dev/null).

#include "data/DatabaseError.h"
#include "data/MdbImport.h"
#include "Mutator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace kelvane;

namespace {

constexpr qint64 kMaxRowsPerPage = 256; // a row number is one byte

struct Source {
    QString name;
    QByteArray bytes;
};

// Empty when the result is acceptable, else the kind of failure.
QString verdict(const ImportResult &result, qint64 elapsedMs, const ImportLimits &limits, qsizetype fileSize)
{
    if (elapsedMs > limits.timeoutMs + 5000)
        return u"hang"_s;
    if (!result.ok()) {
        if (result.error.contains(u"temps permis"_s))
            return u"hang"_s;
        if (result.error.contains(u"brutalement"_s))
            return u"reader-crash"_s;
        return {};
    }
    // A file read fills its tables from the columns sent with it.
    try {
        fillTables(result);
    } catch (const DatabaseError &) {
        return u"bad-columns"_s;
    }
    sqlite3 *db = result.db.get();
    sqlite3_stmt *raw = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &raw, nullptr);
    SqliteStatement tables(raw);
    const qint64 maxRows = (fileSize / 4096) * kMaxRowsPerPage;
    qint64 total = 0;
    while (sqlite3_step(tables.get()) == SQLITE_ROW) {
        const QByteArray name = reinterpret_cast<const char *>(sqlite3_column_text(tables.get(), 0));
        const QByteArray sql = "SELECT count(*) FROM \"" + QByteArray(name).replace('"', "\"\"") + '"';
        sqlite3_prepare_v2(db, sql.constData(), -1, &raw, nullptr);
        SqliteStatement count(raw);
        if (sqlite3_step(count.get()) != SQLITE_ROW)
            return u"unreadable-result"_s;
        total += sqlite3_column_int64(count.get(), 0);
    }
    return total > maxRows ? u"impossible-row-count"_s : QString();
}

// How another reader fares on the same input ("crash", "hang" or empty):
// inputs that break a plain libmdb reader are the ones worth keeping as
// regression tests for ours.
QString otherReaderVerdict(const QString &program, const QString &file, int timeoutMs)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {file});
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return u"hang"_s;
    }
    return process.exitStatus() == QProcess::CrashExit ? u"crash"_s : QString();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Imports damaged variants of Jet 4 files and reports the bad outcomes."_s);
    parser.addHelpOption();
    parser.addPositionalArgument(u"files"_s, u"Jet 4 files to damage (default: the small files of tests/fixtures/access)."_s);
    const QCommandLineOption seedOption(u"seed"_s, u"Seed of the first variant."_s, u"n"_s, u"1"_s);
    const QCommandLineOption countOption(u"count"_s, u"Number of variants (0: until --seconds)."_s, u"n"_s, u"0"_s);
    const QCommandLineOption secondsOption(u"seconds"_s, u"Run for this long."_s, u"s"_s, u"120"_s);
    const QCommandLineOption timeoutOption(u"timeout-ms"_s, u"Time limit of one import."_s, u"ms"_s, u"5000"_s);
    const QCommandLineOption outOption(u"out"_s, u"Folder for failing inputs."_s, u"dir"_s, u"fuzz-failures"_s);
    const QCommandLineOption otherOption(u"check-with"_s,
                                         u"Also run PROGRAM FILE on each variant; keep those it crashes or hangs on."_s,
                                         u"program"_s);
    parser.addOptions({seedOption, countOption, secondsOption, timeoutOption, outOption, otherOption});
    parser.process(app);

    QStringList files = parser.positionalArguments();
    if (files.isEmpty()) {
        const QDir fixtures(QStringLiteral(KELVANE_FIXTURES_DIR));
        for (const QFileInfo &info : fixtures.entryInfoList({u"*.mdb"_s}, QDir::Files, QDir::Name))
            if (info.size() < 300 * 1024)
                files << info.filePath();
    }
    QList<Source> sources;
    for (const QString &file : std::as_const(files)) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
            return 2;
        }
        sources.append({QFileInfo(file).completeBaseName(), f.readAll()});
    }
    if (sources.isEmpty()) {
        std::fprintf(stderr, "no input files\n");
        return 2;
    }

    const QDir out(parser.value(outOption));
    QDir().mkpath(out.path());
    // A sanitizer's finding must end the reader with a signal, which the
    // import takes for a crash; its own exit code would pass for a refusal.
    if (!qEnvironmentVariableIsSet("ASAN_OPTIONS"))
        qputenv("ASAN_OPTIONS", "abort_on_error=1:detect_leaks=0");
    if (!qEnvironmentVariableIsSet("UBSAN_OPTIONS"))
        qputenv("UBSAN_OPTIONS", "abort_on_error=1:print_stacktrace=1");
    const QString current = out.filePath(u"current.mdb"_s);
    ImportLimits limits;
    limits.timeoutMs = parser.value(timeoutOption).toInt();
    limits.memoryBytes = qint64(512) * 1024 * 1024;
    const quint64 firstSeed = parser.value(seedOption).toULongLong();
    const qint64 count = parser.value(countOption).toLongLong();
    const qint64 seconds = parser.value(secondsOption).toLongLong();

    QElapsedTimer total;
    total.start();
    QMap<QString, int> outcomes;
    qint64 done = 0;
    for (quint64 seed = firstSeed; count > 0 ? done < count : total.elapsed() < seconds * 1000; ++seed, ++done) {
        const Source &source = sources.at(qsizetype(seed % quint64(sources.size())));
        const fuzz::Mutation mutation = fuzz::mutate(source.bytes, seed);
        {
            QFile file(current);
            if (!file.open(QIODevice::WriteOnly) || file.write(mutation.bytes) != mutation.bytes.size())
                return 2;
        }
        QElapsedTimer one;
        one.start();
        const ImportResult result = importJet4File(current, limits);
        const QString bad = verdict(result, one.elapsed(), limits, mutation.bytes.size());
        outcomes[bad.isEmpty() ? (result.ok() ? u"read"_s : u"refused"_s) : bad]++;
        if (!bad.isEmpty()) {
            const QString kept = out.filePath(u"%1-%2-seed%3.mdb"_s.arg(bad, source.name).arg(seed));
            QFile::remove(kept);
            QFile::copy(current, kept);
            std::printf("%s: %s seed %llu (%s) -> %s\n", qPrintable(bad), qPrintable(source.name),
                        static_cast<unsigned long long>(seed), qPrintable(mutation.description), qPrintable(kept));
            std::fflush(stdout);
        }
        if (parser.isSet(otherOption)) {
            const QString other = otherReaderVerdict(parser.value(otherOption), current, limits.timeoutMs);
            if (!other.isEmpty()) {
                outcomes[u"other-reader-"_s + other]++;
                const QString kept = out.filePath(u"other-%1-%2-seed%3.mdb"_s.arg(other, source.name).arg(seed));
                QFile::remove(kept);
                QFile::copy(current, kept);
            }
        }
    }
    QFile::remove(current);

    std::printf("%lld variants in %.1f s:", static_cast<long long>(done), double(total.elapsed()) / 1000.0);
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        std::printf(" %s %d", qPrintable(it.key()), it.value());
    std::printf("\n");
    int failures = 0;
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        if (it.key() != u"read" && it.key() != u"refused" && !it.key().startsWith(u"other-"))
            failures += it.value();
    return failures == 0 ? 0 : 1;
}
