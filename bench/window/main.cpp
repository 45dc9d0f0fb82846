// SPDX-License-Identifier: GPL-3.0-or-later
// What a user of the window waits for, seen from outside the program: the
// real `kelvane` is started on a generated database and watched through the
// X server it draws on, against mdb-export in the same run.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" kelvane-bench-window [--runs N] [--read MS] [SIZE...]
//                                                (default: 5 runs, 20000)
//
// Every run executes, in an order turning from run to run: mdb-export of
// the document table, then of the five tables; kelvane with an empty
// start-up cache (first start); and kelvane with the cache an earlier start
// left (second start). For kelvane, "terms" is the time from the fork to the
// first paint of the terms dialog (the X Damage extension reports it), also
// given as a ratio to the export of the document table of the same run.
//
// Responsiveness: at +0, +100 and +300 ms after the terms dialog first
// paints the benchmark ticks its box (the space bar), and at +0, +100 and
// +300 ms after the main window first paints it clicks the header (which
// shows the search engine), presses Ctrl+3 and Ctrl+1, each input followed
// by a _NET_WM_PING, which Qt answers on the window's thread in the order
// the events came: the delay from the input to that answer is how long the
// event waited to be handled. The box, ticked three times, is then ticked
// when "Valider" is pressed (Return), after waiting as long as a reader
// would take (--read MS, default 1000, from the first paint); "main page"
// is the time from that key press to the main window's first paint.
//
// The program is ended (SIGTERM) once it has been idle for a second (the
// quick search set up and the text index brought up to date); peak memory
// is wait4's ru_maxrss.
#include "ProcessTiming.h"
#include "Screen.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <signal.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace kelvane::bench;

namespace {

constexpr char TermsTitle[] = "Condition d'utilisation du logiciel";
constexpr char MainTitle[] = "Kelvane";
constexpr std::array<double, 3> ProbeOffsets{0, 100, 300};
constexpr std::uint32_t SpaceKey = 0x20, ReturnKey = 0xff0d, Key1 = 0x31, Key3 = 0x33, ControlKey = 0xffe3;

using Probes = std::array<double, 3>; // delay of each probe, -1 when never answered

struct WindowRun {
    double terms = -1;    // fork to the terms dialog's first paint
    double mainPage = -1; // "Valider" to the main window's first paint
    Probes termsProbes{-1, -1, -1};
    Probes mainProbes{-1, -1, -1};
    long peakKb = 0;
};

// Sends each input at its offset from `shown`, whatever became of the ones
// before, then waits for their answers.
Probes probe(Screen &screen, double shown, const std::array<void (*)(Screen &), 3> &inputs)
{
    std::array<std::uint32_t, 3> serials{};
    std::array<double, 3> sent{};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        screen.pump(shown + ProbeOffsets[i]);
        sent[i] = now();
        inputs[i](screen);
        serials[i] = screen.ping();
    }
    Probes delays{-1, -1, -1};
    for (const double until = now() + 30000; now() < until;) {
        bool all = true;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const double at = screen.answered(serials[i]);
            delays[i] = at < 0 ? -1 : at - sent[i];
            all = all && at >= 0;
        }
        if (all)
            break;
        screen.pump(now() + 5);
    }
    return delays;
}

// CPU time of a process so far, in ms.
double cpuMs(pid_t pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // After the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Waits until the program has used less than a tenth of a core for a second
// (the credits strip still fades), at most 30 s.
void waitUntilIdle(Screen &screen, pid_t pid)
{
    double before = cpuMs(pid);
    for (const double until = now() + 30000; now() < until;) {
        screen.pump(now() + 1000);
        const double after = cpuMs(pid);
        if (after < 0 || after - before < 100)
            return;
        before = after;
    }
}

Measure exportDocumentTable(const QString &mdbExport, const QString &file, const QString &output)
{
    QFile::remove(output);
    const QString folder = QFileInfo(file).absolutePath();
    return runProcess({mdbExport, file, u"RTableprincip"_s}, folder, output, folder);
}

bool hasStartupCache(const QString &cacheHome)
{
    return !QDir(cacheHome + u"/kelvane"_s).entryList({u"*.startup"_s}, QDir::Files).isEmpty();
}

// With keepCache, the program is ended only once its start-up cache, written
// in the background after the trees, is on disk.
WindowRun runWindow(Screen &screen, const QString &program, const QString &folder, const QString &cacheHome,
                    const QString &configHome, int readMs, bool keepCache = false)
{
    WindowRun run;
    screen.forget();
    const double started = now();
    const pid_t pid = start({program}, folder, u"/dev/null"_s, cacheHome, configHome);
    const double termsAt = screen.waitForPaint(TermsTitle, started + 60000);
    if (termsAt >= 0) {
        run.terms = termsAt - started;
        const auto tick = [](Screen &s) { s.pressKey(SpaceKey); };
        run.termsProbes = probe(screen, termsAt, {tick, tick, tick}); // ticked at the end
        // The user reads; the key press is the moment the wait begins.
        screen.pump(termsAt + readMs);
        screen.pressKey(ReturnKey);
        const double pressed = now();
        const double mainAt = screen.waitForPaint(MainTitle, pressed + 60000);
        if (mainAt >= 0) {
            run.mainPage = mainAt - pressed;
            run.mainProbes = probe(screen, mainAt,
                                   {[](Screen &s) { s.click(300, 40); }, // the header's art
                                    [](Screen &s) { s.pressKey(Key3, ControlKey); },
                                    [](Screen &s) { s.pressKey(Key1, ControlKey); }});
            waitUntilIdle(screen, pid);
        }
    }
    for (const double until = now() + 30000; keepCache && !hasStartupCache(cacheHome) && now() < until;)
        screen.pump(now() + 50);
    ::kill(pid, SIGTERM);
    run.peakKb = finish(pid, started).peakKb;
    return run;
}

// One start's figures over the runs.
struct StartSeries {
    Series terms, mainPage;
    std::vector<double> termsRatio; // to the document table's export of the same run
    std::array<std::vector<double>, 3> termsProbes, mainProbes;

    void add(const WindowRun &w, const Measure &documentExport)
    {
        terms.add({.ms = w.terms, .ok = w.terms >= 0});
        mainPage.add({.ms = w.mainPage, .peakKb = w.peakKb, .ok = w.mainPage >= 0});
        if (w.terms >= 0 && documentExport.ms > 0)
            termsRatio.push_back(w.terms / documentExport.ms);
        for (std::size_t i = 0; i < 3; ++i) {
            termsProbes[i].push_back(w.termsProbes[i]);
            mainProbes[i].push_back(w.mainProbes[i]);
        }
    }
    bool failed() const
    {
        const auto missing = [](const std::vector<double> &v) { return std::count(v.begin(), v.end(), -1.0) > 0; };
        bool any = missing(terms.ms) || missing(mainPage.ms);
        for (std::size_t i = 0; i < 3; ++i)
            any = any || missing(termsProbes[i]) || missing(mainProbes[i]);
        return any;
    }
};

void printProbes(int width, const char *what, const std::array<std::vector<double>, 3> &probes)
{
    std::printf("%-*s", width, what);
    for (const std::vector<double> &delays : probes) {
        const double worst = delays.empty() ? 0 : *std::max_element(delays.begin(), delays.end());
        std::printf(" %7.0f ms (max %5.0f)", median(delays), worst);
    }
    std::printf("\n");
}

void printStart(int width, const char *name, const StartSeries &s, double base)
{
    const QByteArray terms = QByteArray(name) + ": to the terms dialog";
    const QByteArray main = QByteArray(name) + ": Valider to the main page";
    printLine(width, terms.constData(), s.terms, base);
    std::printf("%-*s %12s %7.2fx\n", width, "  the same, to the export of its own run", "", median(s.termsRatio));
    printLine(width, main.constData(), s.mainPage, base);
}

bool benchSize(Screen &screen, int size, int runs, int readMs, const QString &bin, const QString &mdbExport)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString file = writeGenerated(size, folder, runs);
    if (file.isEmpty())
        return false;
    const QString program = bin + u"/kelvane"_s;
    const QString warmCache = dir.filePath(u"cache-warm"_s);
    const QString coldCache = dir.filePath(u"cache-cold"_s);
    const QString config = dir.filePath(u"config"_s);
    const QString exportOut = dir.filePath(u"export.txt"_s);
    QDir().mkpath(warmCache);
    std::printf("%d ms to read the terms\n", readMs);
    // Fills the warm cache (and the page cache of the file).
    if (runWindow(screen, program, folder, warmCache, config, 0, true).mainPage < 0 || !hasStartupCache(warmCache)) {
        std::fprintf(stderr, "the window did not show (is an X server running?)\n");
        return false;
    }

    // The peak of a start goes with its main-page series.
    Series documentTable, fiveTables;
    StartSeries first, second;
    for (int run = 0; run < runs; ++run) {
        Measure documentExport;
        WindowRun firstRun, secondRun;
        for (int step = 0; step < 3; ++step) {
            switch ((run + step) % 3) {
            case 0:
                documentExport = exportDocumentTable(mdbExport, file, exportOut);
                documentTable.add(documentExport);
                fiveTables.add(exportFiveTables(mdbExport, file, exportOut));
                break;
            case 1:
                QDir(coldCache).removeRecursively();
                QDir().mkpath(coldCache);
                firstRun = runWindow(screen, program, folder, coldCache, config, readMs);
                break;
            case 2:
                secondRun = runWindow(screen, program, folder, warmCache, config, readMs);
                break;
            }
        }
        first.add(firstRun, documentExport);
        second.add(secondRun, documentExport);
    }
    const double base = median(documentTable.ms);
    constexpr int Width = 52;
    printHeading(Width);
    printLine(Width, "mdb-export of the document table", documentTable, base);
    printLine(Width, "mdb-export of the five tables", fiveTables, base);
    printStart(Width, "kelvane first start", first, base);
    printStart(Width, "kelvane second start", second, base);
    std::printf("%-*s %21s %21s %21s\n", Width, "(median delay until handled, worst)", "+0 ms", "+100 ms", "+300 ms");
    printProbes(Width, "first start, terms: a tick", first.termsProbes);
    printProbes(Width, "first start, main: click, Ctrl+3, Ctrl+1", first.mainProbes);
    printProbes(Width, "second start, terms: a tick", second.termsProbes);
    printProbes(Width, "second start, main: click, Ctrl+3, Ctrl+1", second.mainProbes);
    std::fflush(stdout);
    return !first.failed() && !second.failed();
}

} // namespace

int main(int argc, char **argv)
{
    if (int code = 0; handleWriteRequest(argc, argv, &code))
        return code;
    int runs = 5;
    int readMs = 1000;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::string_view(argv[i]) == "--read" && i + 1 < argc)
            readMs = std::max(int(ProbeOffsets.back()) + 100, std::atoi(argv[++i]));
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {20000};
    const QString mdbExport = findMdbExport();
    if (mdbExport.isEmpty()) {
        std::fprintf(stderr, "mdb-export is not installed\n");
        return 1;
    }
    ::unsetenv("QT_QPA_PLATFORM"); // the program draws on the X server watched here
    Screen screen;
    if (!screen.connect()) {
        std::fprintf(stderr, "no X server with the Damage and XTest extensions (run under xvfb-run)\n");
        return 1;
    }
    const QString bin = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
    bool ok = true;
    for (int size : sizes)
        ok = benchSize(screen, size, runs, readMs, bin, mdbExport) && ok;
    return ok ? 0 : 1;
}
