// What a user waits for: whole processes timed from start to exit, output
// written to a file, against mdb-export of the five tables in the same run.
//
//   kelvane-bench-endtoend [--runs N] [SIZE...]     (default: 5 runs, 20000 100000)
//
// For each generated database of SIZE documents, every run executes, one
// after the other (the order turning from run to run so that no command
// always follows the same one):
//   - mdb-export of the five tables (five processes in a row, one time);
//   - kelvane-query trees, first start: an empty cache folder;
//   - kelvane-query trees, second start: the cache left by an earlier start.
// and, once per size, the reader process alone. Times are medians over the
// runs; peak memory is the largest ru_maxrss that wait4 reports for the
// process, which covers the reader child it waited for (and, as the kernel
// counts it, this program's own size at the fork: a floor of a few MB). The outputs of the
// first and second starts are compared byte for byte.
#include "Generated.h"
#include "ReferentielSchema.h"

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
#include <ctime>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace Qt::StringLiterals;

namespace {

struct Measure {
    double ms = 0;
    long peakKb = 0;
    bool ok = true;
};

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs one program in `folder`, its output appended to `output`, with the
// given cache folder; times it from before the fork to its reaping.
Measure runProcess(const QStringList &command, const QString &folder, const QString &output,
                   const QString &cacheHome)
{
    std::vector<QByteArray> args;
    for (const QString &a : command)
        args.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray dir = QFile::encodeName(folder);
    const QByteArray out = QFile::encodeName(output);
    const QByteArray cache = QFile::encodeName(cacheHome);

    Measure m;
    const double start = now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(out.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int null = ::open("/dev/null", O_WRONLY);
        if (fd < 0 || null < 0 || chdir(dir.constData()) != 0)
            _exit(126);
        dup2(fd, 1);
        dup2(null, 2);
        setenv("XDG_CACHE_HOME", cache.constData(), 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    m.ms = now() - start;
    m.peakKb = usage.ru_maxrss;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

struct Series {
    std::vector<double> ms;
    long peakKb = 0;
    void add(const Measure &m)
    {
        ms.push_back(m.ms);
        peakKb = std::max(peakKb, m.peakKb);
    }
};

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString findMdbExport()
{
    for (const QString &dir : QString::fromLocal8Bit(qgetenv("PATH")).split(u':')) {
        const QString path = dir + u"/mdb-export"_s;
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return {};
}

bool benchSize(int size, int runs, const QString &bin, const QString &mdbExport)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString file = dir.filePath(u"Referentiel.mdb"_s);
    // Written by a child: a child's peak memory starts from what its parent
    // holds when it forks, so this process stays small.
    if (!runProcess({bin + u"/kelvane-bench-endtoend"_s, u"--write"_s, QString::number(size), file}, folder,
                    u"/dev/null"_s, folder)
             .ok) {
        std::fprintf(stderr, "cannot write a database of %d documents\n", size);
        return false;
    }
    const QString query = bin + u"/kelvane-query"_s;
    const QString warmCache = dir.filePath(u"cache-warm"_s);
    const QString coldCache = dir.filePath(u"cache-cold"_s);
    const QString exportOut = dir.filePath(u"export.txt"_s);
    const QString firstOut = dir.filePath(u"first.txt"_s);
    const QString secondOut = dir.filePath(u"second.txt"_s);
    QDir().mkpath(warmCache);

    std::printf("== %d documents, file %.1f MB, %d interleaved runs\n", size,
                double(QFileInfo(file).size()) / 1048576.0, runs);
    std::fflush(stdout);

    // One start to fill the warm cache (and the page cache of the file).
    if (!runProcess({query, u"trees"_s}, folder, firstOut, warmCache).ok) {
        std::fprintf(stderr, "kelvane-query trees failed\n");
        return false;
    }

    Series exported, first, second;
    bool same = true;
    for (int run = 0; run < runs; ++run) {
        for (int step = 0; step < 3; ++step) {
            switch ((run + step) % 3) {
            case 0: {
                QFile::remove(exportOut);
                Measure total;
                const double start = now();
                for (const QString &table : fixtures::tableNames()) {
                    const Measure m = runProcess({mdbExport, file, table}, folder, exportOut, warmCache);
                    total.peakKb = std::max(total.peakKb, m.peakKb);
                    total.ok = total.ok && m.ok;
                }
                total.ms = now() - start;
                exported.add(total);
                break;
            }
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
            }
        }
        const QByteArray a = contents(firstOut), b = contents(secondOut);
        same = same && !a.isEmpty() && a == b;
    }
    Series reader;
    for (int run = 0; run < runs; ++run)
        reader.add(runProcess({bin + u"/kelvane-mdbreader"_s, file}, folder, u"/dev/null"_s, warmCache));

    const double base = median(exported.ms);
    auto line = [&](const char *what, const Series &s) {
        std::printf("%-44s %9.0f ms %7.2fx %9.1f MB\n", what, median(s.ms), median(s.ms) / base,
                    double(s.peakKb) / 1024.0);
    };
    std::printf("%-44s %12s %8s %12s\n", "process (median time, ratio, peak memory)", "time", "ratio", "peak");
    line("mdb-export of the five tables", exported);
    line("kelvane-query trees, first start", first);
    line("kelvane-query trees, second start (cache)", second);
    line("  of which: reader process alone", reader);
    std::printf("first and second start outputs %s\n", same ? "identical" : "DIFFER");
    std::fflush(stdout);
    return same;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::string_view(argv[1]) == "--write") {
        QString error;
        if (fixtures::writeReferentiel(QFile::decodeName(argv[3]), fixtures::generated(std::atoi(argv[2]), 42),
                                       &error))
            return 0;
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    int runs = 5;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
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
        ok = benchSize(size, runs, bin, mdbExport) && ok;
    return ok ? 0 : 1;
}
