// SPDX-License-Identifier: GPL-3.0-or-later
// What a user waits for: whole processes timed from start to exit, output
// written to a file, against mdb-export of the five tables in the same run.
//
//   kelvane-bench-endtoend [--runs N] [--reference FILE]... [--baseline DIR] [--searches-only] [SIZE...]
//                                   (default: 5 runs, 20000 100000)
//
// --searches-only runs only the export and the searches (below), which
// need one start to fill the warm cache: not the first starts, long at
// 100,000 documents.
//
// --reference takes an existing Referentiel.mdb (read only; nothing is
// written beside it) instead of generating one.
//
// For each generated database of SIZE documents, every run executes, one
// after the other (the order turning from run to run so that no command
// always follows the same one):
//   - mdb-export of the five tables (five processes in a row, one time);
//   - kelvane-query trees, first start: an empty cache folder;
//   - kelvane-query trees, second start: the cache left by an earlier start.
//   - with --baseline, the second start of the kelvane-query in DIR (an
//     earlier build, its reader beside it), with a cache of its own;
// and, once per size, the reader process alone. Then, interleaved the same
// way, the export of every document:
//   - mdb-export of the documents table (RTableprincip) into a file;
//   - kelvane-query search -o FILE with no criterion (every document), its
//     start-up cache warm, so that what is timed is the query and the write.
// Then, interleaved the same way and pinned to one core (taskset -c 0)
// for both, the first start against mdb-export of the five tables, in CPU
// time (user and system, children included) and wall time. Last, the
// searches of a user against sqlite3 running the same statements on an
// SQLite copy that this program makes with mdb-schema, mdb-export -I sqlite
// and sqlite3: a title criterion (kelvane-query search) and a rubric
// (kelvane-query rubric PrNBeton), start-up cache warm, each writing its
// rows to a file.
// Times are medians over the
// runs; peak memory is the largest ru_maxrss that wait4 reports for the
// process, which covers the reader child it waited for (and, as the kernel
// counts it, this program's own size at the fork: a floor of a few MB). The outputs of the
// first and second starts are compared byte for byte.
#include "ProcessTiming.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace kelvane::bench;

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// runProcess() with standard input read from a file.
Measure runWithInput(const QStringList &command, const QString &folder, const QString &input, const QString &cacheHome,
                     const QString &output = u"/dev/null"_s)
{
    const int in = ::open(QFile::encodeName(input).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return {.ok = false};
    const int saved = ::dup(STDIN_FILENO);
    ::dup2(in, STDIN_FILENO);
    ::close(in);
    const Measure m = runProcess(command, folder, output, cacheHome);
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    return m;
}

// Every document to a file: mdb-export of the documents table against
// kelvane-query search -o, interleaved.
bool benchExport(const QString &folder, const QString &work, const QString &file, int runs, const QString &query,
                 const QString &mdbExport, const QString &warmCache)
{
    const QString criteria = work + u"/criteria.txt"_s;
    const QString mdbOut = work + u"/mdb-export.csv"_s;
    const QString queryOut = work + u"/search.csv"_s;
    QFile(criteria).open(QIODevice::WriteOnly); // empty: no criterion, every document
    Series reference, search;
    bool ok = true;
    for (int run = 0; run < runs; ++run) {
        for (int step = 0; step < 2; ++step) {
            if ((run + step) % 2 == 0) {
                QFile::remove(mdbOut);
                const Measure m = runProcess({mdbExport, file, u"RTableprincip"_s}, folder, mdbOut, work);
                ok = ok && m.ok;
                reference.add(m);
            } else {
                const Measure m = runWithInput({query, u"search"_s, u"-o"_s, queryOut}, folder, criteria, warmCache);
                ok = ok && m.ok;
                search.add(m);
            }
        }
    }
    const qsizetype lines = contents(queryOut).count('\n');
    const double base = median(reference.ms);
    constexpr int Width = 44;
    printHeading(Width);
    printLine(Width, "mdb-export of the documents table", reference, base);
    printLine(Width, "kelvane-query search -o (warm cache)", search, base);
    std::printf("search -o wrote %lld lines%s\n", static_cast<long long>(lines), ok ? "" : ", a process FAILED");
    std::fflush(stdout);
    return ok;
}

// The command run on core 0 alone.
QStringList pinned(const QString &taskset, QStringList command)
{
    return QStringList{taskset, u"-c"_s, u"0"_s} + command;
}

void printCpuLine(int width, const char *what, const Series &series, double referenceCpuMs, double referenceMs)
{
    const double cpu = median(series.cpuMs), ms = median(series.ms);
    std::printf("%-*s %9.0f ms %7.2fx %9.0f ms %7.2fx", width, what, cpu, cpu / referenceCpuMs, ms, ms / referenceMs);
    if (series.peakKb > 0)
        std::printf(" %9.1f MB", double(series.peakKb) / 1024.0);
    std::printf("\n");
}

void printCpuHeading(int width)
{
    std::printf("%-*s %12s %8s %12s %8s %12s\n", width, "(medians, ratios, peak memory)", "cpu", "ratio", "wall",
                "ratio", "peak");
}

// The first start on one core: kelvane-query trees with an empty cache
// against mdb-export of the five tables, both pinned to core 0.
bool benchPinned(const QString &folder, const QString &work, const QString &file, int runs, const QString &query,
                 const QString &mdbExport, const QString &taskset)
{
    const QString coldCache = work + u"/cache-pinned"_s;
    const QString exportOut = work + u"/export-pinned.txt"_s;
    const QString treesOut = work + u"/trees-pinned.txt"_s;
    Series exported, first;
    bool ok = true;
    for (int run = 0; run < runs; ++run) {
        for (int step = 0; step < 2; ++step) {
            if ((run + step) % 2 == 0) {
                QFile::remove(exportOut);
                Measure total;
                const double startedAt = now();
                for (const QString &table :
                     {u"RNatureDoc"_s, u"RTypeDoc"_s, u"RTypeDocDétail"_s, u"RNomChamps"_s, u"RTableprincip"_s}) {
                    const Measure m = runProcess(pinned(taskset, {mdbExport, file, table}), folder, exportOut, work);
                    total.cpuMs += m.cpuMs;
                    total.peakKb = std::max(total.peakKb, m.peakKb);
                    total.ok = total.ok && m.ok;
                }
                total.ms = now() - startedAt;
                ok = ok && total.ok;
                exported.add(total);
            } else {
                QDir(coldCache).removeRecursively();
                QDir().mkpath(coldCache);
                QFile::remove(treesOut);
                const Measure m = runProcess(pinned(taskset, {query, u"trees"_s}), folder, treesOut, coldCache);
                ok = ok && m.ok;
                first.add(m);
            }
        }
    }
    constexpr int Width = 44;
    std::printf("-- pinned to one core (taskset -c 0)\n");
    printCpuHeading(Width);
    printCpuLine(Width, "mdb-export of the five tables", exported, median(exported.cpuMs), median(exported.ms));
    printCpuLine(Width, "kelvane-query trees, first start", first, median(exported.cpuMs), median(exported.ms));
    std::fflush(stdout);
    return ok;
}

// The SQL of the two searches as sqlite3 runs them on the copy: the rows a
// result list shows, in the file's order, then their count. sqlite3 has
// no kelvane_fold(): its LIKE on the stored texts stands in (the generated
// titles hold "béton" as written, so the same rows come out).
const char *const DocumentJoin
    = "FROM RTableprincip LEFT JOIN RNatureDoc ON RNatureDoc.codeNatureDoc = RTableprincip.NatureDoc "
      "LEFT JOIN RTypeDoc ON RTypeDoc.codeTypeDoc = RTableprincip.TypeDoc "
      "LEFT JOIN RTypeDocDétail ON RTypeDocDétail.codeTypeDocDétail = RTableprincip.TypeDocDétail";
const char *const GridColumns
    = "RTableprincip.CodeDoc, RTableprincip.DateVersion, RTableprincip.AnnéeEdition, RTableprincip.Réalisation, "
      "RTableprincip.IntituléDoc, RTableprincip.LienDoc, RNatureDoc.NatureDoc, RTableprincip.Réfdoc, "
      "RTypeDoc.TypeDoc, RTypeDocDétail.TypeDocDétail, RTableprincip.ConceptionEtudes, "
      "RTableprincip.ContrôleTechnique, RTableprincip.ExigencesHabitabilité, RTableprincip.Livraison, "
      "RTableprincip.MaitriseOeuvre";

QByteArray statements(const QByteArray &where)
{
    return QByteArray("SELECT ") + GridColumns + ' ' + DocumentJoin + " WHERE " + where
        + " ORDER BY RTableprincip.rowid;\nSELECT count(CodeDoc) " + DocumentJoin + " WHERE " + where + ";\n";
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The SQLite copy of the file: mdb-schema's tables, mdb-export's rows as
// INSERT statements, in one transaction.
QString makeSqliteCopy(const QString &folder, const QString &work, const QString &file, const QString &sqlite3)
{
    const QString script = work + u"/copy.sql"_s;
    const QString copy = work + u"/copy.sqlite"_s;
    QFile::remove(script);
    QFile::remove(copy);
    if (!runProcess({findTool(u"mdb-schema"_s), file, u"sqlite"_s}, folder, script, work).ok)
        return {};
    {
        QFile f(script);
        if (!f.open(QIODevice::Append) || f.write("BEGIN;\n") != 7)
            return {};
    }
    for (const QString &table :
         {u"RNatureDoc"_s, u"RTypeDoc"_s, u"RTypeDocDétail"_s, u"RNomChamps"_s, u"RTableprincip"_s}) {
        if (!runProcess({findMdbExport(), u"-I"_s, u"sqlite"_s, u"-D"_s, u"%Y-%m-%dT%H:%M:%S"_s, u"-b"_s, u"strip"_s,
                         file, table},
                        folder, script, work)
                 .ok)
            return {};
    }
    {
        QFile f(script);
        if (!f.open(QIODevice::Append) || f.write("COMMIT;\n") != 8)
            return {};
    }
    return runWithInput({sqlite3, copy}, work, script, work).ok ? copy : QString();
}

qsizetype lineCount(const QString &path)
{
    return contents(path).count('\n');
}

// A title criterion and a rubric: kelvane-query (start-up cache warm)
// against sqlite3 on the SQLite copy, interleaved.
bool benchSearches(const QString &folder, const QString &work, const QString &file, int runs, const QString &query,
                   const QString &warmCache)
{
    const QString sqlite3 = findTool(u"sqlite3"_s);
    if (sqlite3.isEmpty() || findTool(u"mdb-schema"_s).isEmpty()) {
        std::fprintf(stderr, "sqlite3 or mdb-schema is not installed\n");
        return false;
    }
    const QString copy = makeSqliteCopy(folder, work, file, sqlite3);
    if (copy.isEmpty()) {
        std::fprintf(stderr, "cannot make the SQLite copy\n");
        return false;
    }
    const QString criteria = work + u"/title.txt"_s, titleSql = work + u"/title.sql"_s,
                  rubricSql = work + u"/rubric.sql"_s;
    const QByteArray title = "(RTableprincip.IntituléDoc LIKE '%béton%' OR RTableprincip.ComplIntituleDoc LIKE "
                             "'%béton%' OR RTableprincip.MotCles1 LIKE '%béton%' OR RTableprincip.MotCles2 LIKE "
                             "'%béton%')";
    if (!writeFile(criteria, "ET\tIntituléDoc\tbéton\n") || !writeFile(titleSql, statements(title))
        || !writeFile(rubricSql, statements("RTableprincip.PrNBeton = 1")))
        return false;
    const QString out = work + u"/searched.txt"_s;
    struct Case {
        const char *what;
        std::function<Measure()> run;
        Series series;
        qsizetype lines = 0;
    };
    std::vector<Case> cases;
    cases.push_back({"sqlite3, title criterion",
                     [&] {
                         return runWithInput({sqlite3, u"-csv"_s, copy}, work, titleSql, work, out);
                     },
                     {}});
    cases.push_back({"kelvane-query search, title criterion",
                     [&] {
                         return runWithInput({query, u"search"_s}, folder, criteria, warmCache, out);
                     },
                     {}});
    cases.push_back({"sqlite3, rubric PrNBeton",
                     [&] {
                         return runWithInput({sqlite3, u"-csv"_s, copy}, work, rubricSql, work, out);
                     },
                     {}});
    cases.push_back({"kelvane-query rubric PrNBeton",
                     [&] {
                         return runProcess({query, u"rubric"_s, u"PrNBeton"_s}, folder, out, warmCache);
                     },
                     {}});
    bool ok = true;
    for (int run = 0; run < runs; ++run) {
        for (std::size_t step = 0; step < cases.size(); ++step) {
            Case &c = cases[(std::size_t(run) + step) % cases.size()];
            QFile::remove(out);
            const Measure m = c.run();
            ok = ok && m.ok;
            c.series.add(m);
            c.lines = lineCount(out);
        }
    }
    constexpr int Width = 44;
    std::printf("-- searches, start-up cache warm, against sqlite3 on an SQLite copy\n");
    printCpuHeading(Width);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Series &reference = cases[i - i % 2].series;
        printCpuLine(Width, cases[i].what, cases[i].series, median(reference.cpuMs), median(reference.ms));
    }
    std::printf("lines written: %lld and %lld (title), %lld and %lld (rubric)%s\n",
                static_cast<long long>(cases[0].lines), static_cast<long long>(cases[1].lines),
                static_cast<long long>(cases[2].lines), static_cast<long long>(cases[3].lines),
                ok ? "" : ", a process FAILED");
    std::fflush(stdout);
    return ok;
}

bool benchFile(const QString &given, int size, int runs, const QString &bin, const QString &mdbExport,
               const QString &baseline, bool searchesOnly)
{
    QTemporaryDir dir;
    const QString work = dir.path();
    QString file = given;
    if (file.isEmpty()) {
        file = writeGenerated(size, work, runs);
    } else {
        std::printf("== %s, file %.1f MB, %d interleaved runs\n", qPrintable(file),
                    double(QFileInfo(file).size()) / 1048576.0, runs);
    }
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    const QString folder = QFileInfo(file).absolutePath();
    const QString query = bin + u"/kelvane-query"_s;
    const QString warmCache = dir.filePath(u"cache-warm"_s);
    const QString coldCache = dir.filePath(u"cache-cold"_s);
    const QString exportOut = dir.filePath(u"export.txt"_s);
    const QString firstOut = dir.filePath(u"first.txt"_s);
    const QString secondOut = dir.filePath(u"second.txt"_s);
    QDir().mkpath(warmCache);

    // One start to fill the warm cache (and the page cache of the file).
    if (!runProcess({query, u"trees"_s}, folder, firstOut, warmCache).ok) {
        std::fprintf(stderr, "kelvane-query trees failed\n");
        return false;
    }

    if (searchesOnly) {
        const bool exportOk = benchExport(folder, work, file, runs, query, mdbExport, warmCache);
        return benchSearches(folder, work, file, runs, query, warmCache) && exportOk;
    }

    const QString baselineCache = dir.filePath(u"cache-baseline"_s);
    const QString baselineOut = dir.filePath(u"baseline.txt"_s);
    const QString baselineQuery = baseline + u"/kelvane-query"_s;
    if (!baseline.isEmpty()) {
        QDir().mkpath(baselineCache);
        if (!runProcess({baselineQuery, u"trees"_s}, folder, u"/dev/null"_s, baselineCache).ok) {
            std::fprintf(stderr, "the baseline's kelvane-query trees failed\n");
            return false;
        }
    }
    const int steps = baseline.isEmpty() ? 3 : 4;
    Series exported, first, second, baselineSecond;
    bool same = true;
    for (int run = 0; run < runs; ++run) {
        for (int step = 0; step < steps; ++step) {
            switch ((run + step) % steps) {
            case 0:
                exported.add(exportFiveTables(mdbExport, file, exportOut));
                break;
            case 1:
                QDir(coldCache).removeRecursively();
                QDir().mkpath(coldCache);
                QFile::remove(firstOut);
                first.add(runProcess({query, u"trees"_s}, folder, firstOut, coldCache));
                break;
            case 2:
                QFile::remove(secondOut);
                second.add(runProcess({query, u"trees"_s}, folder, secondOut, warmCache));
                break;
            case 3:
                QFile::remove(baselineOut);
                baselineSecond.add(runProcess({baselineQuery, u"trees"_s}, folder, baselineOut, baselineCache));
                break;
            }
        }
        const QByteArray a = contents(firstOut), b = contents(secondOut);
        same = same && !a.isEmpty() && a == b && (baseline.isEmpty() || contents(baselineOut) == a);
    }
    Series reader;
    for (int run = 0; run < runs; ++run)
        reader.add(runProcess({bin + u"/kelvane-mdbreader"_s, file}, work, u"/dev/null"_s, warmCache));

    const double base = median(exported.ms);
    constexpr int Width = 44;
    printHeading(Width);
    printLine(Width, "mdb-export of the five tables", exported, base);
    printLine(Width, "kelvane-query trees, first start", first, base);
    printLine(Width, "kelvane-query trees, second start (cache)", second, base);
    if (!baseline.isEmpty())
        printLine(Width, "  the same, baseline build", baselineSecond, base);
    printLine(Width, "  of which: reader process alone", reader, base);
    std::printf("first and second start outputs%s %s\n", baseline.isEmpty() ? "" : " (and the baseline's)",
                same ? "identical" : "DIFFER");
    std::fflush(stdout);
    const QString taskset = findTool(u"taskset"_s);
    if (taskset.isEmpty())
        std::fprintf(stderr, "taskset is not installed\n");
    const bool pinnedOk = !taskset.isEmpty() && benchPinned(folder, work, file, runs, query, mdbExport, taskset);
    const bool exportOk = benchExport(folder, work, file, runs, query, mdbExport, warmCache);
    return benchSearches(folder, work, file, runs, query, warmCache) && pinnedOk && exportOk && same;
}

} // namespace

int main(int argc, char **argv)
{
    if (int code = 0; handleWriteRequest(argc, argv, &code))
        return code;
    int runs = 5;
    std::vector<int> sizes;
    QStringList references;
    QString baseline;
    bool searchesOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::string_view(argv[i]) == "--reference" && i + 1 < argc)
            references << QFileInfo(QFile::decodeName(argv[++i])).absoluteFilePath();
        else if (std::string_view(argv[i]) == "--searches-only")
            searchesOnly = true;
        else if (std::string_view(argv[i]) == "--baseline" && i + 1 < argc)
            baseline = QFileInfo(QFile::decodeName(argv[++i])).absoluteFilePath();
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty() && references.isEmpty())
        sizes = {20000, 100000};
    const QString mdbExport = findMdbExport();
    if (mdbExport.isEmpty()) {
        std::fprintf(stderr, "mdb-export is not installed\n");
        return 1;
    }
    const QString bin = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
    bool ok = true;
    for (const QString &reference : std::as_const(references))
        ok = benchFile(reference, 0, runs, bin, mdbExport, baseline, searchesOnly) && ok;
    for (int size : sizes)
        ok = benchFile({}, size, runs, bin, mdbExport, baseline, searchesOnly) && ok;
    return ok ? 0 : 1;
}
