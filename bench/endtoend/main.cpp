// SPDX-License-Identifier: GPL-3.0-or-later
// What a user waits for: whole processes timed from start to exit, output
// written to a file, against mdb-export of the five tables in the same run.
//
//   kelvane-bench-endtoend [--runs N] [--baseline DIR] [SIZE...]     (default: 5 runs, 20000 100000)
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
Measure runWithInput(const QStringList &command, const QString &folder, const QString &input,
                     const QString &cacheHome)
{
    const int in = ::open(QFile::encodeName(input).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return {0, 0, false};
    const int saved = ::dup(STDIN_FILENO);
    ::dup2(in, STDIN_FILENO);
    ::close(in);
    const Measure m = runProcess(command, folder, u"/dev/null"_s, cacheHome);
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    return m;
}

// Every document to a file: mdb-export of the documents table against
// kelvane-query search -o, interleaved.
bool benchExport(const QString &folder, const QString &file, int runs, const QString &query,
                 const QString &mdbExport, const QString &warmCache)
{
    const QString criteria = folder + u"/criteria.txt"_s;
    const QString mdbOut = folder + u"/mdb-export.csv"_s;
    const QString queryOut = folder + u"/search.csv"_s;
    QFile(criteria).open(QIODevice::WriteOnly); // empty: no criterion, every document
    Series reference, search;
    bool ok = true;
    for (int run = 0; run < runs; ++run) {
        for (int step = 0; step < 2; ++step) {
            if ((run + step) % 2 == 0) {
                QFile::remove(mdbOut);
                const Measure m = runProcess({mdbExport, file, u"RTableprincip"_s}, folder, mdbOut, folder);
                ok = ok && m.ok;
                reference.add(m);
            } else {
                const Measure m
                    = runWithInput({query, u"search"_s, u"-o"_s, queryOut}, folder, criteria, warmCache);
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

bool benchSize(int size, int runs, const QString &bin, const QString &mdbExport, const QString &baseline)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString file = writeGenerated(size, folder, runs);
    if (file.isEmpty())
        return false;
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
        reader.add(runProcess({bin + u"/kelvane-mdbreader"_s, file}, folder, u"/dev/null"_s, warmCache));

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
    return benchExport(folder, file, runs, query, mdbExport, warmCache) && same;
}

} // namespace

int main(int argc, char **argv)
{
    if (int code = 0; handleWriteRequest(argc, argv, &code))
        return code;
    int runs = 5;
    std::vector<int> sizes;
    QString baseline;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::string_view(argv[i]) == "--baseline" && i + 1 < argc)
            baseline = QFileInfo(QFile::decodeName(argv[++i])).absoluteFilePath();
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {20000, 100000};
    const QString mdbExport = findMdbExport();
    if (mdbExport.isEmpty()) {
        std::fprintf(stderr, "mdb-export is not installed\n");
        return 1;
    }
    const QString bin = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
    bool ok = true;
    for (int size : sizes)
        ok = benchSize(size, runs, bin, mdbExport, baseline) && ok;
    return ok ? 0 : 1;
}
