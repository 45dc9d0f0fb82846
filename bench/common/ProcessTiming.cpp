// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessTiming.h"

#include "Generated.h"
#include "ReferentielSchema.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kelvane::bench {

// Reads CLOCK_MONOTONIC and converts it to milliseconds, so wall-clock changes do not move it; for
// example, 2 s and 500,000,000 ns give 2000 + 500 = 2500 ms.
double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

pid_t start(const QStringList &command, const QString &folder, const QString &output, const QString &cacheHome,
            const QString &configHome)
{
    // The QByteArrays are kept alive in `args` so that the char pointers in `argv` stay valid
    // through execv; every conversion is done before fork, so the child only makes system calls.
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
    const QByteArray config = QFile::encodeName(configHome);

    const pid_t pid = fork();
    if (pid == 0) {
        // Appending, not truncating, lets several processes in a row write into one output file;
        // callers remove that file first when they want it fresh.
        const int fd = ::open(out.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int null = ::open("/dev/null", O_WRONLY);
        // Exit code 126 marks a child that could not open its output or /dev/null, or could not
        // enter the folder; 127 marks an execv that returned.
        if (fd < 0 || null < 0 || chdir(dir.constData()) != 0)
            _exit(126);
        // Only stdout and stderr are replaced; stdin is inherited, which runWithInput relies on to
        // feed a file to the child.
        dup2(fd, 1);
        dup2(null, 2);
        setenv("XDG_CACHE_HOME", cache.constData(), 1);
        if (!config.isEmpty())
            setenv("XDG_CONFIG_HOME", config.constData(), 1);
        // execv does no PATH search, so the first element of `command` must be a path, such as one
        // found by findTool.
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

Measure finish(pid_t pid, double startedAt)
{
    Measure m;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    m.ms = now() - startedAt;
    // User and system times are summed; for example, 1 s 200,000 µs plus 0 s 300,000 µs gives 1000
    // + 500 = 1500 ms.
    m.cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    m.peakKb = usage.ru_maxrss;
    // A child killed by a signal, or exiting with any nonzero code (including 126 and 127 from
    // start), counts as failed.
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

Measure runProcess(const QStringList &command, const QString &folder, const QString &output,
                   const QString &cacheHome)
{
    // The clock is read before the fork, so the cost of forking is part of the time.
    const double startedAt = now();
    return finish(start(command, folder, output, cacheHome), startedAt);
}

// Takes its vector by value so that sorting leaves the caller's series untouched; {3,1,2} gives 2,
// {4,1,3,2} gives (2+3)/2 = 2.5, and an empty vector gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

void Series::add(const Measure &m)
{
    ms.push_back(m.ms);
    cpuMs.push_back(m.cpuMs);
    // Times are kept per run for medians, but memory keeps only the largest peak seen.
    peakKb = std::max(peakKb, m.peakKb);
}

QString findTool(const QString &name)
{
    // The first executable match in PATH order wins.
    for (const QString &dir : QString::fromLocal8Bit(qgetenv("PATH")).split(u':')) {
        const QString path = dir + u'/' + name;
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return {};
}

QString findMdbExport()
{
    return findTool(u"mdb-export"_s);
}

Measure exportFiveTables(const QString &mdbExport, const QString &file, const QString &output)
{
    // Removed first because each of the five processes appends to it.
    QFile::remove(output);
    const QString folder = QFileInfo(file).absolutePath();
    Measure total;
    const double startedAt = now();
    for (const QString &table : fixtures::tableNames()) {
        const Measure m = runProcess({mdbExport, file, table}, folder, output, folder);
        // Memory is the largest single process's peak and CPU the sum over the five, while wall
        // time spans the whole loop.
        total.peakKb = std::max(total.peakKb, m.peakKb);
        total.cpuMs += m.cpuMs;
        total.ok = total.ok && m.ok;
    }
    total.ms = now() - startedAt;
    return total;
}

QString writeGenerated(int size, const QString &folder, int runs)
{
    // A child's peak memory starts from what its parent holds when it forks.
    const QString self = QFileInfo(u"/proc/self/exe"_s).symLinkTarget();
    const QString file = folder + u"/Referentiel.mdb"_s;
    if (!runProcess({self, u"--write"_s, QString::number(size), file}, folder, u"/dev/null"_s, folder).ok) {
        std::fprintf(stderr, "cannot write a database of %d documents\n", size);
        return {};
    }
    // `runs` only feeds this heading.
    std::printf("== %d documents, file %.1f MB, %d interleaved runs\n", size,
                double(QFileInfo(file).size()) / 1048576.0, runs);
    std::fflush(stdout);
    return file;
}

void printHeading(int width)
{
    std::printf("%-*s %12s %8s %12s\n", width, "(median time, ratio, peak memory)", "time", "ratio", "peak");
}

void printLine(int width, const char *what, const Series &series, double referenceMs)
{
    const double ms = median(series.ms);
    // The ratio divides by the reference median; for example, 1200 ms against 400 ms prints 3.00x.
    std::printf("%-*s %9.0f ms %7.2fx", width, what, ms, ms / referenceMs);
    if (series.peakKb > 0)
        std::printf(" %9.1f MB", double(series.peakKb) / 1024.0);
    std::printf("\n");
}

bool handleWriteRequest(int argc, char **argv, int *exitCode)
{
    if (argc != 4 || std::string_view(argv[1]) != "--write")
        return false;
    QString error;
    *exitCode = fixtures::writeReferentiel(QFile::decodeName(argv[3]), fixtures::generated(std::atoi(argv[2]), 42),
                                           &error)
        ? 0
        : 1;
    if (*exitCode != 0)
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return true;
}

} // namespace kelvane::bench
