// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include <sys/types.h>

// What the end-to-end benchmarks share: whole processes started, timed from
// before the fork to their reaping, with the peak memory wait4 reports.
namespace kelvane::bench {

struct Measure {
    double ms = 0;
    double cpuMs = 0; // user and system time, the children it waited for included
    long peakKb = 0;
    bool ok = true;
};

// Monotonic milliseconds.
double now();

// Starts a program in `folder`, its output appended to `output` and its
// errors dropped, with XDG_CACHE_HOME (and, when given, XDG_CONFIG_HOME)
// set; the caller reaps it with finish().
pid_t start(const QStringList &command, const QString &folder, const QString &output, const QString &cacheHome,
            const QString &configHome = {});
Measure finish(pid_t pid, double startedAt);

// start() then finish().
Measure runProcess(const QStringList &command, const QString &folder, const QString &output,
                   const QString &cacheHome);

double median(std::vector<double> values);

struct Series {
    std::vector<double> ms;
    std::vector<double> cpuMs;
    long peakKb = 0;
    void add(const Measure &m);
};

// The reference tool: mdb-export from PATH (empty when not installed).
QString findMdbExport();
// Any program from PATH (empty when not installed).
QString findTool(const QString &name);
// mdb-export of the five tables of the file, one process after the other,
// timed as one.
Measure exportFiveTables(const QString &mdbExport, const QString &file, const QString &output);

// Writes a generated Referentiel.mdb of that many documents in the folder,
// through a child process so that this process stays small, and prints the
// heading of its figures; the file's path, or empty (said on stderr).
QString writeGenerated(int size, const QString &folder, int runs);

// One line of figures: median time, its ratio to the reference median and,
// when known, the peak memory; the heading first.
void printHeading(int width);
void printLine(int width, const char *what, const Series &series, double referenceMs);
// The child side: call first thing in main; true when it handled the call.
bool handleWriteRequest(int argc, char **argv, int *exitCode);

} // namespace kelvane::bench
